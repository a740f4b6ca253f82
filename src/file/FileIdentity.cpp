#include "file/FileIdentity.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "file/FileError.h"
#include "file/PasswordFile.h"

namespace kavelmark
{
namespace
{

std::map<std::string, FileIdentity>& Remembered()
{
    static std::map<std::string, FileIdentity> identities;
    return identities;
}

std::string KeyOf(const std::string& path)
{
    std::string resolved = ResolvedFilePath(path);
    return resolved.empty() ? path : resolved;
}

FileIdentity FromStat(const struct stat& info)
{
    FileIdentity identity;
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modified = info.st_mtim;
    identity.statusChanged = info.st_ctim;
    return identity;
}

bool SameStat(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}

// A piece of the file in memory aligned for reads past the page cache.
constexpr std::size_t kReadPiece = 1024 * 1024;
constexpr std::size_t kReadAlignment = 4096;
using ReadBuffer = std::unique_ptr<unsigned char, decltype(&std::free)>;

// Whether the file's start is not in the page cache (as after a save, which writes past it):
// then the file is read past the cache too, as a read through it would fill it for this one
// look. A file in the cache is read from there. The flag is the descriptor's own and is put
// back afterwards.
bool ReadPastTheCache(int fd, unsigned char* buffer)
{
    iovec piece{buffer, kReadAlignment};
    if (::preadv2(fd, &piece, 1, 0, RWF_NOWAIT) >= 0 || errno != EAGAIN)
    {
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_DIRECT) == 0;
}

void ReadThroughTheCache(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
    {
        ::fcntl(fd, F_SETFL, flags & ~O_DIRECT);
    }
}

bool ReadDigest(int fd, FileIdentity& identity)
{
    FileDigest hash;
    ReadBuffer buffer(static_cast<unsigned char*>(std::aligned_alloc(kReadAlignment, kReadPiece)), &std::free);
    if (!buffer)
    {
        return false;
    }
    bool pastTheCache = ReadPastTheCache(fd, buffer.get());
    off_t offset = 0;
    for (;;)
    {
        ssize_t got = ::pread(fd, buffer.get(), kReadPiece, offset);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got < 0 && errno == EINVAL && pastTheCache)
        {
            // The file system took the flag but not the read.
            ReadThroughTheCache(fd);
            pastTheCache = false;
            continue;
        }
        if (got < 0)
        {
            break;
        }
        if (got == 0)
        {
            identity.digest = hash.Final();
            identity.hasDigest = true;
            break;
        }
        hash.Update(buffer.get(), static_cast<std::size_t>(got));
        offset += got;
    }
    if (pastTheCache)
    {
        ReadThroughTheCache(fd);
    }
    return identity.hasDigest;
}

// The whole identity of what is at path, digest included when it can be read.
FileIdentity FullIdentityAtPath(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
    {
        return IdentityAtPath(path);
    }
    FileIdentity identity = IdentityOfOpenFile(fd);
    ::close(fd);
    return identity;
}

} // namespace

std::string FolderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string InRealFolder(const std::string& path)
{
    // Owned at once, so that running out of memory below cannot leak it.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(FolderOf(path).c_str(), nullptr), &std::free);
    if (!real)
    {
        return path;
    }
    const std::string resolved = real.get();
    return (resolved == "/" ? "" : resolved) + "/" + NameOf(path);
}

std::string ResolvedFilePath(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat info = {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        {
            return InRealFolder(current);
        }
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
        {
            return {};
        }
        std::string next(target.data(), static_cast<std::size_t>(length));
        current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
    }
    return {};
}

FileIdentity StatOfOpenFile(int fd)
{
    struct stat info = {};
    return ::fstat(fd, &info) == 0 ? FromStat(info) : FileIdentity{};
}

FileIdentity IdentityOfOpenFile(int fd)
{
    FileIdentity identity = StatOfOpenFile(fd);
    // A file larger than any password file is refused unread; its stat data must do.
    if (identity.exists && static_cast<std::uint64_t>(identity.size) <= PasswordFile::kMaxFileSize)
    {
        ReadDigest(fd, identity);
    }
    return identity;
}

bool WrittenSince(const FileIdentity& identity, int fd)
{
    const FileIdentity now = StatOfOpenFile(fd);
    return !SameStat(identity, now) || identity.statusChanged.tv_sec != now.statusChanged.tv_sec ||
           identity.statusChanged.tv_nsec != now.statusChanged.tv_nsec;
}

FileIdentity IdentityAtPath(const std::string& path)
{
    struct stat info = {};
    if (::lstat(path.c_str(), &info) != 0)
    {
        return {};
    }
    return FromStat(info);
}

void RememberUnopenedFile(const std::string& path, int openResult)
{
    if (openResult == kFileNotFound)
    {
        RememberFileIdentity(path, FileIdentity{});
    }
    else
    {
        Remembered().erase(KeyOf(path));
    }
}

void RememberFileAtPath(const std::string& path)
{
    std::string key = KeyOf(path);
    Remembered()[key] = FullIdentityAtPath(key);
}

void RememberFileIdentity(const std::string& path, const FileIdentity& identity)
{
    Remembered()[KeyOf(path)] = identity;
}

std::optional<FileIdentity> RememberedFileIdentity(const std::string& path)
{
    auto found = Remembered().find(KeyOf(path));
    if (found == Remembered().end())
    {
        return std::nullopt;
    }
    return found->second;
}

bool ReplacedSince(const FileIdentity& expected, const std::string& path, FileIdentity& now)
{
    struct stat info = {};
    if (::lstat(path.c_str(), &info) != 0)
    {
        now = {};
        // Unknown is not unchanged; only a file that is gone has nothing to lose.
        return errno != ENOENT;
    }
    now = FullIdentityAtPath(path);
    return !expected.exists || !SameFile(expected, now);
}

bool StatChangedSince(const FileIdentity& expected, const std::string& path)
{
    struct stat info = {};
    if (::lstat(path.c_str(), &info) != 0)
    {
        return errno != ENOENT;
    }
    return !expected.exists || !SameStat(expected, FromStat(info));
}

bool SameFile(const FileIdentity& a, const FileIdentity& b)
{
    // Equal stat data cannot rule out a rewrite in place within one tick of the clock, or
    // with its time set back: only the bytes can, where they could be read.
    return SameStat(a, b) && !(a.hasDigest && b.hasDigest && a.digest != b.digest);
}

} // namespace kavelmark
