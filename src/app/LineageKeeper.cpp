/*
 * Keeps the sync lineage of one password file in a per-user state folder, so that a merge after a
 * restart still has a base. The state file's name is a keyed hash of the file's absolute path. It
 * holds a magic, a kind byte, for hardened files the Argon2id cost and salt, then the record key
 * masked with a pad from the wrap key, a check of that key, the serialized lineage with its
 * length, and a tag under the record key. Open reuses the lineage held for the same path, or reads
 * the state file, or starts a new lineage under a random record key; Received and Saved then
 * rewrite the whole state file.
 */
#include "app/LineageKeeper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "crypto/CipherEngine.h"
#include "crypto/SystemRandom.h"
#include "file/SaveFormat.h"
#include "platform/SecureMemory.h"

namespace kavelmark
{
namespace
{

// ReadState rejects any file whose first eight bytes differ from these.
constexpr char kMagic[8] = {'K', 'V', 'S', 'T', 'A', 'T', 'E', '1'};
// The kind byte follows the magic and must agree with the caller's hardened flag, so a plain-kind
// state is never accepted for a hardened file.
constexpr unsigned char kPlainKind = 3;
constexpr unsigned char kHardenedKind = 4;
// Above the largest lineage (three versions of a million records, eight bytes each).
constexpr std::size_t kStateLimit = 64u << 20;

// Fixed keys that set apart what SipHash makes from the same input for different ends.
constexpr SipHashKey kPathNameKey = {0x6b, 0x76, 0x2d, 0x70, 0x61, 0x74, 0x68, 0x2d,
                                     0x6e, 0x61, 0x6d, 0x65, 0x2d, 0x6b, 0x65, 0x79};
// Two keys give two independent 64-bit hashes of the password, which become the low and high
// halves of the 16-byte wrap key.
constexpr SipHashKey kPlainWrapKeys[2] = {
    {0x6b, 0x76, 0x2d, 0x77, 0x72, 0x61, 0x70, 0x2d, 0x70, 0x6c, 0x61, 0x69, 0x6e, 0x2d, 0x30, 0x30},
    {0x6b, 0x76, 0x2d, 0x77, 0x72, 0x61, 0x70, 0x2d, 0x70, 0x6c, 0x61, 0x69, 0x6e, 0x2d, 0x30, 0x31}};

// Little-endian, least significant byte first; GetU64 reads it back the same way, e.g. 0x0102 is
// written 02 01 00 00 00 00 00 00.
void PutU64(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
    {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// The caller must have checked that four bytes exist at `at`; there is no bounds check here.
std::uint32_t GetU32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
    {
        value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    }
    return value;
}

std::uint64_t GetU64(std::string_view bytes, std::size_t at)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
    {
        value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    }
    return value;
}

// Bytes 0 to 7 come from low and 8 to 15 from high, each least significant first.
void PutKey(SipHashKey& key, std::uint64_t low, std::uint64_t high)
{
    for (int i = 0; i < 8; ++i)
    {
        key[i] = static_cast<std::uint8_t>((low >> (8 * i)) & 0xFF);
        key[8 + i] = static_cast<std::uint8_t>((high >> (8 * i)) & 0xFF);
    }
}

// The record key, wrapped or unwrapped: the same exclusive or with a pad made from the wrap key.
SipHashKey Wrapped(const SipHashKey& key, const SipHashKey& wrapKey)
{
    SipHashKey pad;
    // The pad depends only on the wrap key, so calling Wrapped twice with the same wrap key gives
    // back the original key.
    PutKey(pad, SipHash24(wrapKey, "pad 0"), SipHash24(wrapKey, "pad 1"));
    SipHashKey out;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        out[i] = key[i] ^ pad[i];
    }
    // The pad alone turns the stored wrapped key into the record key, so it is not left in memory.
    WipeBytes(pad.data(), pad.size());
    return out;
}

// Stored next to the wrapped key: a wrong password unwraps to a different key, whose check fails
// before any lineage is parsed.
std::uint64_t CheckOf(const SipHashKey& recordKey)
{
    return SipHash24(recordKey, "record key check");
}

std::string StateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // Only an absolute path is taken, as the XDG base directory rules require.
    if (state != nullptr && state[0] == '/')
    {
        return std::string(state) + "/kavelmark";
    }
    const char* home = std::getenv("HOME");
    // With neither variable absolute the result is empty, and StatePathFor returns empty too, so
    // Open fails.
    return home != nullptr && home[0] == '/' ? std::string(home) + "/.local/state/kavelmark" : std::string();
}

bool ReadWhole(const std::string& path, std::string& bytes)
{
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        return false;
    }
    struct stat info
    {
    };
    // Only regular files no larger than kStateLimit are read; the size is taken once, before
    // reading.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= kStateLimit;
    if (ok)
    {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size())
        {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
            {
                continue;
            }
            // A read of zero bytes, a file that shrank meanwhile, ends the loop as a failure.
            ok = got > 0;
            done += ok ? static_cast<std::size_t>(got) : 0;
        }
    }
    ::close(fd);
    return ok;
}

// Replaces the file at path by bytes, whole or not at all, readable by the user alone.
void WriteWhole(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    // O_EXCL with O_CREAT fails if anything, a symlink included, appeared at the temporary name
    // after the unlink.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        return;
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size())
    {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
        {
            continue;
        }
        ok = put > 0;
        done += ok ? static_cast<std::size_t>(put) : 0;
    }
    // The bytes reach the disk before the rename, so the state file is either the old one or the
    // complete new one.
    ok = ok && ::fsync(fd) == 0;
    // close runs even after a failed write, because it stands before the &&.
    ok = ::close(fd) == 0 && ok;
    // Failures are not reported: the old state file, if any, stays in place.
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
    }
}

} // namespace

LineageKeeper::LineageKeeper() = default;

LineageKeeper::~LineageKeeper()
{
    Forget();
}

std::string LineageKeeper::StatePathFor(const std::string& path)
{
    const std::string folder = StateFolder();
    if (folder.empty() || path.empty())
    {
        return {};
    }
    std::error_code error;
    // Resolving links and dot components makes the same file reached by different paths map to one
    // state file; if that fails, a lexical normalization is used instead.
    std::filesystem::path absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    if (error)
    {
        absolute = std::filesystem::absolute(path, error).lexically_normal();
    }
    static const char kHex[] = "0123456789abcdef";
    std::uint64_t name = SipHash24(kPathNameKey, absolute.string());
    std::string hex(16, '0');
    // The hash is written most significant digit first, e.g. 0x1a gives "000000000000001a".
    for (int i = 15; i >= 0; --i, name >>= 4)
    {
        hex[static_cast<std::size_t>(i)] = kHex[name & 0xF];
    }
    return folder + "/" + hex + ".lineage";
}

void LineageKeeper::Forget()
{
    lineage_.reset();
    // With path_ cleared, the next Open reads the state file again.
    path_.clear();
    WipeBytes(recordKey_.data(), recordKey_.size());
    WipeBytes(wrapKey_.data(), wrapKey_.size());
    WipeString(wrapPassword_);
    wrapReady_ = false;
}

bool LineageKeeper::MakeWrapKey(const SecureString& password, bool hardened)
{
    // Reuse avoids a second Argon2id run and keeps the salt the held key was made with.
    if (wrapReady_ && wrapHardened_ == hardened && wrapPassword_ == password)
    {
        return true;
    }
    // Cleared first so that a failure below leaves no key marked usable.
    wrapReady_ = false;
    if (hardened)
    {
        // Each new hardened wrap key gets a fresh salt, which WriteState stores.
        if (!FillSystemRandom(salt_))
        {
            return false;
        }
        cost_ = V04WriteCost();
        if (!DeriveArgon2id({std::string_view(password), salt_}, cost_, wrapKey_))
        {
            return false;
        }
    }
    else
    {
        // A plain file's key is the password's first bytes: guessing it costs no more than this.
        const std::string_view key = std::string_view(password).substr(0, CipherEngine::kMaxKeyLength);
        PutKey(wrapKey_, SipHash24(kPlainWrapKeys[0], key), SipHash24(kPlainWrapKeys[1], key));
    }
    wrapHardened_ = hardened;
    wrapPassword_ = password;
    wrapReady_ = true;
    return true;
}

bool LineageKeeper::ReadState(const std::string& statePath, const SecureString& password, bool hardened)
{
    std::string bytes;
    if (!ReadWhole(statePath, bytes) || bytes.size() < sizeof kMagic + 1 ||
        std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    {
        return false;
    }
    std::size_t at = sizeof kMagic;
    const unsigned char kind = static_cast<unsigned char>(bytes[at++]);
    if ((kind != kPlainKind && kind != kHardenedKind) || (kind == kHardenedKind) != hardened)
    {
        return false;
    }
    if (hardened)
    {
        // Twelve bytes for three 32-bit cost fields, then the salt.
        if (bytes.size() - at < 12 + salt_.size())
        {
            return false;
        }
        Argon2idCost cost;
        cost.memoryKiB = GetU32(bytes, at);
        cost.passes = GetU32(bytes, at + 4);
        cost.lanes = GetU32(bytes, at + 8);
        at += 12;
        // Only the cost this program writes with: a state file cannot make it work harder.
        if (!(cost == V04WriteCost()))
        {
            return false;
        }
        std::memcpy(salt_.data(), bytes.data() + at, salt_.size());
        at += salt_.size();
        cost_ = cost;
        // The stored salt and cost reproduce the wrap key the file was written with, if the
        // password is the same.
        if (!DeriveArgon2id({std::string_view(password), salt_}, cost_, wrapKey_))
        {
            return false;
        }
        wrapHardened_ = true;
        // Recorded so that a later MakeWrapKey with this password and kind keeps this key and
        // salt.
        wrapPassword_ = password;
        wrapReady_ = true;
    }
    else if (!MakeWrapKey(password, false))
    {
        return false;
    }
    // The wrapped record key, its check, the lineage's length, the lineage, its tag.
    if (bytes.size() - at < 16 + 8 + 8)
    {
        // Sixteen bytes of wrapped key, eight of check, eight of length; the tag's eight are
        // checked below.
        return false;
    }
    SipHashKey wrapped;
    std::memcpy(wrapped.data(), bytes.data() + at, wrapped.size());
    at += wrapped.size();
    SipHashKey recordKey = Wrapped(wrapped, wrapKey_);
    const std::uint64_t check = GetU64(bytes, at);
    const std::uint64_t length = GetU64(bytes, at + 8);
    at += 16;
    // Testing length against the rest first keeps the subtraction from wrapping; e.g. with 100
    // bytes after the length field, length must be 92.
    if (check != CheckOf(recordKey) || length > bytes.size() - at || bytes.size() - at - length != 8)
    {
        WipeBytes(recordKey.data(), recordKey.size());
        return false;
    }
    const std::string_view lineage(bytes.data() + at, length);
    auto read = std::make_unique<SyncLineage>(recordKey);
    // The tag is checked before parsing, so a changed lineage is never taken in.
    if (GetU64(bytes, at + length) != SipHash24(recordKey, lineage) || !read->TakeSerialized(lineage))
    {
        WipeBytes(recordKey.data(), recordKey.size());
        return false;
    }
    recordKey_ = recordKey;
    WipeBytes(recordKey.data(), recordKey.size());
    lineage_ = std::move(read);
    return true;
}

bool LineageKeeper::Open(const std::string& path, const SecureString& password, bool hardened)
{
    if (lineage_ && path == path_)
    {
        // Same file already open: only the wrap key may need remaking, e.g. after a password
        // change; the next write wraps the same record key under it.
        return MakeWrapKey(password, hardened);
    }
    Forget();
    const std::string statePath = StatePathFor(path);
    if (statePath.empty())
    {
        return false;
    }
    if (!ReadState(statePath, password, hardened))
    {
        // A state file that does not read is replaced, on the next write, by this new lineage
        // under a new random record key.
        if (!FillSystemRandom(recordKey_) || !MakeWrapKey(password, hardened))
        {
            // Clears a half-made state so BaseFor does not answer for this path.
            Forget();
            return false;
        }
        lineage_ = std::make_unique<SyncLineage>(recordKey_);
    }
    // Set only on success; BaseFor compares against it.
    path_ = path;
    return true;
}

void LineageKeeper::WriteState() const
{
    const std::string statePath = StatePathFor(path_);
    const std::filesystem::path folder = std::filesystem::path(statePath).parent_path();
    std::error_code error;
    // Errors are ignored here: WriteWhole then fails to create its temporary file and writes
    // nothing.
    std::filesystem::create_directories(folder, error);
    ::chmod(folder.c_str(), 0700);
    std::string bytes(kMagic, sizeof kMagic);
    // Same layout that ReadState reads, field for field.
    bytes.push_back(static_cast<char>(wrapHardened_ ? kHardenedKind : kPlainKind));
    if (wrapHardened_)
    {
        for (std::uint32_t value : {cost_.memoryKiB, cost_.passes, cost_.lanes})
        {
            for (int i = 0; i < 4; ++i)
            {
                bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
            }
        }
        bytes.append(reinterpret_cast<const char*>(salt_.data()), salt_.size());
    }
    SipHashKey wrapped = Wrapped(recordKey_, wrapKey_);
    bytes.append(reinterpret_cast<const char*>(wrapped.data()), wrapped.size());
    PutU64(bytes, CheckOf(recordKey_));
    const std::string lineage = lineage_->Serialized();
    PutU64(bytes, lineage.size());
    bytes += lineage;
    PutU64(bytes, SipHash24(recordKey_, lineage));
    WriteWhole(statePath, bytes);
}

void LineageKeeper::Received(const std::string& path, const PasswordStore& store, const SecureString& password,
                             bool hardened)
{
    // If Open fails, the store is not recorded and no state file is written.
    if (Open(path, password, hardened))
    {
        lineage_->Received(store);
        WriteState();
    }
}

void LineageKeeper::Saved(const std::string& path, const PasswordStore& store, const SecureString& password,
                          bool hardened)
{
    if (Open(path, password, hardened))
    {
        lineage_->Saved(store);
        WriteState();
    }
}

std::optional<MergeBase> LineageKeeper::BaseFor(const std::string& path, const PasswordStore& copy) const
{
    // A lineage held for another file gives no base.
    if (!lineage_ || path != path_)
    {
        return std::nullopt;
    }
    return lineage_->BaseFor(copy);
}

} // namespace kavelmark
