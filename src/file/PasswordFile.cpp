/*
 * Reads and writes the password file's format. The format is a length-prefixed 16-byte magic
 * naming the version, then for V0.3 an encrypted header block holding the save time and the
 * verification tag, then the encrypted body up to the end of the file. Read identifies the version
 * and decrypts the body into BodyRecords while the file is still open. It then calls the caller's
 * allRead, and only after that hands the records to the store, and only when the body was whole. A
 * V0.2 file is unscrambled straight into the store. WriteV03 builds the plain head and streams the
 * encrypted body through a BodyWriter.
 */
#include "file/PasswordFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "crypto/CipherEngine.h"
#include "file/BodyReader.h"
#include "file/BodyRecords.h"
#include "file/BodyWriter.h"
#include "file/LittleEndian.h"
#include "file/V04Body.h"

namespace kavelmark
{
namespace
{

constexpr std::size_t kMagicLength = 16;

// Reads exactly size bytes into a fresh buffer; false when the file has fewer. The size is
// checked against what is left before anything is allocated.
bool ReadBlock(ByteSource& file, std::uint64_t size, SecureString& block)
{
    // A damaged length such as 0xFFFFFFFF with 100 bytes left fails here without allocating
    // anything.
    if (size > file.Remaining())
    {
        return false;
    }
    block.resize(static_cast<std::size_t>(size));
    return file.Read(block.data(), block.size()) == block.size();
}

std::string_view UpToZero(std::string_view text)
{
    // The magic field is zero-padded; without a zero byte find gives npos and the whole text is
    // kept.
    return text.substr(0, text.find('\0'));
}

// Checks the password on the header block, then reads and decrypts the body, whose records
// gather in records. The key is cut without a word here: the caller says so for each of the
// keysMade once the file is let go.
ReadResult ReadV03Body(ByteSource& file, std::string_view password, std::optional<BodyRecords>& records,
                       unsigned& keysMade)
{
    std::uint32_t headerLength = 0;
    if (!ReadU32(file, headerLength))
    {
        return ReadResult::ShortRead;
    }
    // The block must be whole cipher blocks and hold the timestamp and the tag.
    constexpr std::size_t kTimestampLength = PasswordFile::kTimestampLength;
    constexpr std::string_view kVerificationTag = PasswordFile::kVerificationTag;
    // With 16-byte blocks, a length of 40 is refused for not being whole blocks, as is one too
    // short to hold timestamp and tag.
    if (headerLength % CipherEngine::kBlockSize != 0 || headerLength < kTimestampLength + kVerificationTag.size())
    {
        return ReadResult::Damaged;
    }
    SecureString header;
    if (!ReadBlock(file, headerLength, header))
    {
        return ReadResult::ShortRead;
    }
    // Everything after the header is body, so the body runs to the end of the file.
    const std::uint64_t bodyLength = file.Remaining();
    if (bodyLength % CipherEngine::kBlockSize != 0)
    {
        return ReadResult::Damaged;
    }
    // A longer password is cut to kMaxKeyLength; WarnOfCutKey tells of it once the read is over.
    const std::string_view key = password.substr(0, CipherEngine::kMaxKeyLength);
    {
        // The header is moved into its own engine, which ends with this scope before the body's
        // decryptor is made.
        CipherEngine check(std::move(header));
        ++keysMade;
        check.DecryptInPlace(key);
        // The tag lies just after the timestamp, as WriteV03 appends it to the formatted save
        // time.
        if (std::string_view(check.Data()).substr(kTimestampLength, kVerificationTag.size()) != kVerificationTag)
        {
            return ReadResult::WrongPassword;
        }
    }
    // The body's key is a second key made of the password, so a long password warns twice on a
    // correct password and once on a wrong one.
    ++keysMade;
    const CbcDecryptor body(key);
    // The padding is one to sixteen bytes.
    records.emplace(bodyLength, 1, CipherEngine::kBlockSize);
    bool damaged = false;
    const bool read = ReadDecryptedBody(file, bodyLength, body,
                                        [&](std::string_view piece)
                                        {
                                            // A piece the records reject stops the read at once.
                                            damaged = !records->Feed(piece);
                                            return !damaged;
                                        });
    // Damage outranks a short read, and only a body read to its end is Done.
    return damaged ? ReadResult::Damaged : read ? ReadResult::Done : ReadResult::ShortRead;
}

// Hands the records on only when the whole body held what it says, so that a damaged body adds
// nothing.
ReadResult TakeRecords(std::optional<BodyRecords>& records, PasswordStore& store)
{
    // No records exist when the read took another path; that counts as Damaged.
    return records && records->TakeInto(store) ? ReadResult::Done : ReadResult::Damaged;
}

// The cut key's message, once for each key that was made of the password.
void WarnOfCutKey(std::string_view password, unsigned keysMade)
{
    // For example, a V0.3 read that passed the header check made two keys and so gives two
    // warnings.
    if (password.size() > CipherEngine::kMaxKeyLength)
    {
        for (unsigned i = 0; i < keysMade; ++i)
        {
            CipherEngine::WarnOfCutKey();
        }
    }
}

} // namespace

std::string PasswordFile::FormatTimestamp(const std::tm& time, const char* pattern)
{
    std::array<char, 64> buffer{};
    // strftime gives 0 when the result does not fit in 64 bytes, and the timestamp is then empty.
    std::size_t length = std::strftime(buffer.data(), buffer.size(), pattern, &time);
    return std::string(buffer.data(), length);
}

bool PasswordFile::WithinLimits(std::uint64_t recordCount, std::uint64_t fileSize)
{
    return recordCount <= kMaxRecords && fileSize <= kMaxFileSize;
}

std::uint64_t PasswordFile::BodyPlainLength(const PasswordStore& store)
{
    // Timestamp, a 4-byte count, and per record a 4-byte length plus its text. Two records of 5
    // and 7 bytes give kTimestampLength + 4 + 8 + 12.
    return kTimestampLength + 4 + 4 * std::uint64_t{store.GetCount()} + store.TextLength();
}

std::uint64_t PasswordFile::V03FileSize(const PasswordStore& store)
{
    // A 4-byte magic length, the magic, a 4-byte header length, the padded header, and the padded
    // body.
    return 4 + kMagicLength + 4 + CipherEngine::PaddedLength(kTimestampLength + kVerificationTag.size()) +
           CipherEngine::PaddedLength(BodyPlainLength(store));
}

PasswordFile::Identified PasswordFile::IdentifyVersion(ByteSource& file)
{
    std::uint32_t length = 0;
    if (!ReadU32(file, length))
    {
        return {ReadResult::ShortRead, FileVersion::Unknown};
    }
    // Any other length, even a shorter magic, is not a file of this format.
    if (length != kMagicLength)
    {
        return {ReadResult::Damaged, FileVersion::Unknown};
    }
    std::array<char, kMagicLength> magic{};
    if (file.Read(magic.data(), magic.size()) != magic.size())
    {
        return {ReadResult::ShortRead, FileVersion::Unknown};
    }
    std::string_view text = UpToZero(std::string_view(magic.data(), magic.size()));
    FileVersion version = text == kMagicV04   ? FileVersion::V04
                          : text == kMagicV03 ? FileVersion::V03
                          : text == kMagicV02 ? FileVersion::V02
                          : text == kMagicV01 ? FileVersion::V01
                                              : FileVersion::Unknown;
    return {ReadResult::Done, version};
}

PasswordFile::Identified PasswordFile::Read(ByteSource& file, std::string_view password, std::uint64_t legacySeed,
                                            PasswordStore& store, const std::function<void()>& allRead)
{
    // Checked before any byte is read. allRead still runs, so the caller's closing step happens on
    // every path.
    if (file.Remaining() > kMaxFileSize)
    {
        allRead();
        return {ReadResult::TooLarge, FileVersion::Unknown};
    }
    Identified identified = IdentifyVersion(file);
    std::optional<BodyRecords> records;
    unsigned keysMade = 0;
    if (identified.result == ReadResult::Done && identified.version == FileVersion::V03)
    {
        identified.result = ReadV03Body(file, password, records, keysMade);
    }
    else if (identified.result == ReadResult::Done && identified.version == FileVersion::V04)
    {
        identified.result = ReadV04Body(file, password, records);
    }
    else if (identified.result == ReadResult::Done && identified.version == FileVersion::V02)
    {
        // Unscrambling shows nothing, so it may go on while the file is open.
        identified.result = ReadV02(file, legacySeed, store);
    }
    // Runs after every version's read and before the warnings and TakeRecords, whatever the
    // result.
    allRead();
    WarnOfCutKey(password, keysMade);
    // V0.2 records already went straight to the store, and a V0.1 file had nothing read, so only
    // these two take records here.
    if (identified.result == ReadResult::Done &&
        (identified.version == FileVersion::V03 || identified.version == FileVersion::V04))
    {
        identified.result = TakeRecords(records, store);
    }
    return identified;
}

ReadResult PasswordFile::ReadV03(ByteSource& file, std::string_view password, PasswordStore& store)
{
    std::optional<BodyRecords> records;
    unsigned keysMade = 0;
    ReadResult result = ReadV03Body(file, password, records, keysMade);
    WarnOfCutKey(password, keysMade);
    // The same read without allRead; records go to the store only after a whole body.
    return result == ReadResult::Done ? TakeRecords(records, store) : result;
}

ReadResult PasswordFile::ReadV02(ByteSource& file, std::uint64_t legacySeed, PasswordStore& store)
{
    // One scramble is applied first to the tag, then to each record in file order.
    LegacyScramble scramble(legacySeed);
    std::uint32_t tagLength = 0;
    SecureString buffer;
    if (!ReadU32(file, tagLength) || !ReadBlock(file, tagLength, buffer))
    {
        return ReadResult::ShortRead;
    }
    scramble.ApplyInPlace(buffer.data(), buffer.size());
    if (UpToZero(buffer) != kVerificationTag)
    {
        return ReadResult::WrongPassword;
    }
    std::uint32_t count = 0;
    if (!ReadU32(file, count))
    {
        return ReadResult::ShortRead;
    }
    // Every record takes at least its four length bytes.
    std::uint64_t rest = file.Remaining();
    // For example, a count of 10 with 30 bytes left needs at least 40 and is Damaged before
    // anything is added.
    if (count > kMaxRecords || std::uint64_t{count} * 4 > rest)
    {
        return ReadResult::Damaged;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t length = 0;
        if (!ReadU32(file, length) || !ReadBlock(file, length, buffer))
        {
            return ReadResult::ShortRead;
        }
        scramble.ApplyInPlace(buffer.data(), buffer.size());
        // Records go into the store as each is read.
        store.AddTail(buffer);
    }
    // Wipes the last record's plaintext, which the buffer still holds.
    WipeString(buffer);
    return ReadResult::Done;
}

PasswordFile::Written PasswordFile::WriteV03(ByteSink& file, std::string_view password, const PasswordStore& store,
                                             const std::tm& saveTime)
{
    Written result;
    std::string head;
    // The head stays unencrypted; BodyWriter puts it in front of the first encrypted piece.
    AppendU32(head, static_cast<std::uint32_t>(kMagicV03.size()));
    head.append(kMagicV03);

    // The header's plaintext is the save time followed by the tag, which ReadV03Body looks for at
    // kTimestampLength.
    CipherEngine header(ToSecure(FormatTimestamp(saveTime, kVerificationPattern)));
    header.Data().append(kVerificationTag);
    header.EncryptInPlace(password);
    AppendU32(head, static_cast<std::uint32_t>(header.Data().size()));
    head.append(header.Data());

    CbcEncryptor cipher(password);
    BodyWriter body(
        file, [&](unsigned char* bytes, std::size_t length) { cipher.EncryptBlocks(bytes, length); }, head);
    // False when the store's list and its count disagree; the file is still finished, with what
    // was walked.
    result.listConsistent = body.AppendStore(store, saveTime);
    // Padding is on, so the body ends with 1 to 16 zero bytes, as ReadV03Body expects.
    result.fileError = body.Finish(true);
    return result;
}

} // namespace kavelmark
