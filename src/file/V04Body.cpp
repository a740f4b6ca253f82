/*
 * Reads and writes the V0.4 body: a fixed header holding the magic, the Argon2id cost, a salt, a
 * nonce and an HMAC-SHA256 check, then the GCM ciphertext of the records, then a tag. Both
 * directions derive one block of key bytes from the password and salt. That block is split into a
 * body key and a header-check key, and the whole header is passed to the cipher as associated
 * data. Reading rejects a malformed or too costly header before deriving. It tells a wrong
 * password apart from damage through the header check, and it only hands records to the store once
 * the tag is verified.
 */
#include "file/V04Body.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include <crypto++/secblock.h>

#include "crypto/GcmSlices.h"
#include "crypto/HeaderMac.h"
#include "crypto/KeyDerivation.h"
#include "crypto/SystemRandom.h"
#include "crypto/TwofishGcm.h"
#include "file/BodyReader.h"
#include "file/BodyWriter.h"
#include "file/CostApproval.h"
#include "file/FileError.h"
#include "file/LittleEndian.h"

namespace kavelmark
{
namespace
{

// The magic as stored: a 32-bit length followed by the magic text. The reader's fixed offsets 20
// to 36 and the writer's salt placement at start.size() agree only when this comes to 20, which
// puts the salt at byte 40.
constexpr std::size_t kMagicEnd = 4 + PasswordFile::kMagicV04.size();
// The nonce directly follows the salt, which starts at byte 40.
constexpr std::size_t kNonceOffset = 40 + PasswordFile::kV04SaltLength;
// The derived bytes: the body key followed by a 32-byte HMAC key for the header check.
constexpr std::size_t kKeysLength = GcmEncryptor::kKeySize + 32;
using Head = std::array<unsigned char, PasswordFile::kV04HeaderLength>;

std::string_view AsText(const unsigned char* bytes, std::size_t length)
{
    return std::string_view(reinterpret_cast<const char*>(bytes), length);
}

// The first part of the derived bytes keys the body, the second the header check.
std::span<const unsigned char, GcmEncryptor::kKeySize> BodyKey(const CryptoPP::SecByteBlock& keys)
{
    return std::span<const unsigned char, GcmEncryptor::kKeySize>(keys.data(), GcmEncryptor::kKeySize);
}

// HMAC-SHA256 over the first kV04CheckedLength header bytes, keyed with the 32 bytes after the
// body key. The result is stored right after those bytes, so the check never covers itself.
Sha256Mac HeaderCheck(const CryptoPP::SecByteBlock& keys, const Head& head)
{
    return HmacSha256(std::span<const unsigned char>(keys.data() + GcmEncryptor::kKeySize, 32),
                      AsText(head.data(), PasswordFile::kV04CheckedLength));
}

// The writer fills the salt and this nonce together in one random call.
std::span<const unsigned char, GcmEncryptor::kNonceSize> Nonce(const Head& head)
{
    return std::span<const unsigned char, GcmEncryptor::kNonceSize>(head.data() + kNonceOffset,
                                                                    GcmEncryptor::kNonceSize);
}

} // namespace

// Bounds a cost before any derivation: lanes and passes run from 1 to their maxima, and memory is
// at most the maximum and at least 8 KiB per lane. Four lanes, for example, need a memoryKiB of 32
// or more.
bool PasswordFile::V04CostReadable(const Argon2idCost& cost)
{
    return cost.lanes >= 1 && cost.lanes <= kV04MaxLanes && cost.passes >= 1 && cost.passes <= kV04MaxPasses &&
           cost.memoryKiB <= kV04MaxMemoryKiB && cost.memoryKiB >= 8 * cost.lanes;
}

// GCM adds no padding, so the file is the header, the plaintext body byte for byte, and the tag.
std::uint64_t PasswordFile::V04FileSize(const PasswordStore& store)
{
    return kV04HeaderLength + BodyPlainLength(store) + kV04TagLength;
}

ReadResult ReadV04Body(ByteSource& file, std::string_view password, std::optional<BodyRecords>& records)
{
    // Everything that can be judged without the password is, before the costly derivation.
    if (file.Remaining() < PasswordFile::kV04HeaderLength + PasswordFile::kV04TagLength - kMagicEnd)
    {
        // The caller has already consumed the magic, so the header is kMagicEnd bytes short here.
        // Passing this check also means at least a tag's worth remains once the header is read,
        // which keeps cipherLength below from wrapping.
        return ReadResult::Damaged;
    }
    Head head{};
    std::string magic;
    AppendU32(magic, static_cast<std::uint32_t>(PasswordFile::kMagicV04.size()));
    magic.append(PasswordFile::kMagicV04);
    // The magic is rebuilt into the head so that the header check and the associated data cover
    // the same bytes the writer used.
    std::memcpy(head.data(), magic.data(), kMagicEnd);
    const std::size_t rest = head.size() - kMagicEnd;
    if (file.Read(reinterpret_cast<char*>(head.data() + kMagicEnd), rest) != rest)
    {
        return ReadResult::Damaged;
    }
    // Memory, passes and lanes, in the order the writer appends them.
    const Argon2idCost cost{U32At(head.data() + 28), U32At(head.data() + 32), U32At(head.data() + 36)};
    // A wrong parameter length or algorithm id, or a cost outside the readable bounds, counts as
    // damage rather than a password problem.
    if (U32At(head.data() + 20) != PasswordFile::kV04ParameterLength ||
        U32At(head.data() + 24) != PasswordFile::kV04Argon2id || !PasswordFile::V04CostReadable(cost))
    {
        return ReadResult::Damaged;
    }
    // MayDerive may refuse a readable but costly cost; the read then stops as Declined, before any
    // key work.
    if (!MayDerive(cost))
    {
        return ReadResult::Declined;
    }

    CryptoPP::SecByteBlock keys(kKeysLength);
    const std::span<const unsigned char> salt(head.data() + 40, PasswordFile::kV04SaltLength);
    if (!DeriveArgon2id({password, salt}, cost, std::span<unsigned char>(keys.data(), keys.size())))
    {
        return ReadResult::Damaged;
    }
    const Sha256Mac expected = HeaderCheck(keys, head);
    // Only a key derived from the right password reproduces the stored check, so a mismatch means
    // a wrong password rather than a damaged body.
    if (!SameMac(expected, std::span<const unsigned char, 32>(head.data() + PasswordFile::kV04CheckedLength, 32)))
    {
        return ReadResult::WrongPassword;
    }

    // The plaintext goes to a parser of its own that hands nothing on before the tag is proved.
    GcmSliceDecryptor cipher(BodyKey(keys), Nonce(head), AsText(head.data(), head.size()));
    // Everything between the header and the final tag is ciphertext.
    const std::uint64_t cipherLength = file.Remaining() - PasswordFile::kV04TagLength;
    records.emplace(cipherLength, 0, 0);
    bool damaged = false;
    // Each slice is decrypted in place; its carry block is later folded into the tag computation
    // together with the slice's length.
    const SliceDecrypt decrypt =
        [&cipher](unsigned char* bytes, std::size_t length, std::uint64_t offset, BodyBlock& carry)
    { carry = cipher.DecryptSlice(bytes, bytes, length, offset); };
    const bool read = ReadDecryptedSlices(file, cipherLength, decrypt,
                                          [&](std::string_view plain, const BodyBlock& sum)
                                          {
                                              // Fold runs for every slice, so the tag covers all
                                              // of the ciphertext. Feed returning false stops the
                                              // read early as damage.
                                              cipher.Fold(sum, plain.size());
                                              damaged = !records->Feed(plain);
                                              return !damaged;
                                          });
    if (!read || damaged)
    {
        return ReadResult::Damaged;
    }
    // The tag is checked last; until it passes, records stays unused, because ReadV04 only takes
    // from it on Done.
    std::array<unsigned char, PasswordFile::kV04TagLength> tag{};
    if (file.Read(reinterpret_cast<char*>(tag.data()), tag.size()) != tag.size() || !cipher.Verify(tag))
    {
        return ReadResult::Damaged;
    }
    return ReadResult::Done;
}

// The store is filled only when the body read completes with a verified tag, and TakeInto can
// still report damage.
ReadResult PasswordFile::ReadV04(ByteSource& file, std::string_view password, PasswordStore& store)
{
    std::optional<BodyRecords> records;
    const ReadResult result = ReadV04Body(file, password, records);
    if (result != ReadResult::Done)
    {
        return result;
    }
    return records->TakeInto(store) ? ReadResult::Done : ReadResult::Damaged;
}

// Builds the header, derives keys from a fresh salt, writes the header check, then streams the
// encrypted records and appends the tag. The returned Written carries a file error code, zero on
// success, and whether the record list was consistent.
PasswordFile::Written PasswordFile::WriteV04(ByteSink& file, std::string_view password, const PasswordStore& store,
                                             const std::tm& saveTime, const Argon2idCost& cost)
{
    Written result;
    Head head{};
    std::string start;
    AppendU32(start, static_cast<std::uint32_t>(kMagicV04.size()));
    start.append(kMagicV04);
    AppendU32(start, kV04ParameterLength);
    AppendU32(start, kV04Argon2id);
    AppendU32(start, cost.memoryKiB);
    AppendU32(start, cost.passes);
    AppendU32(start, cost.lanes);
    // start ends at byte 40, where the salt begins.
    std::memcpy(head.data(), start.data(), start.size());
    // A fresh salt and nonce on every save: no key and nonce pair is ever used twice.
    const std::span<unsigned char> fresh(head.data() + start.size(), kV04SaltLength + GcmEncryptor::kNonceSize);
    CryptoPP::SecByteBlock keys(kKeysLength);
    // Checked before any random bytes or derivation are spent, so a file only ever gets a cost
    // this reader accepts.
    if (!V04CostReadable(cost))
    {
        result.fileError = kFileGeneric;
        return result;
    }
    if (!FillSystemRandom(fresh))
    {
        result.fileError = kFileNoRandomBytes;
        return result;
    }
    // With a cost this program can read, only memory can fail the derivation.
    if (!DeriveArgon2id({password, fresh.first(kV04SaltLength)}, cost,
                        std::span<unsigned char>(keys.data(), keys.size())))
    {
        result.fileError = kFileNoKeyMemory;
        return result;
    }
    // The check must be in the head before the cipher is built, since the associated data is the
    // whole header including the check.
    const Sha256Mac check = HeaderCheck(keys, head);
    std::copy(check.begin(), check.end(), head.begin() + kV04CheckedLength);
    GcmEncryptor cipher(BodyKey(keys), Nonce(head), AsText(head.data(), head.size()));
    BodyWriter body(
        file, [&](unsigned char* bytes, std::size_t length) { cipher.Encrypt(bytes, length); },
        AsText(head.data(), head.size()));
    result.listConsistent = body.AppendStore(store, saveTime);
    // The tag follows the body only when the body was written without error; otherwise that error
    // is returned.
    result.fileError = body.Finish(false);
    if (result.fileError == 0)
    {
        const GcmEncryptor::Tag tag = cipher.Finish();
        result.fileError = file.Write(reinterpret_cast<const char*>(tag.data()), tag.size());
    }
    return result;
}

} // namespace kavelmark
