/*
 * Opens, locks, creates, names, reads and writes one file descriptor for load and save, retrying
 * an open or lock that fails. Every system call goes through the table that SystemCalls() returns,
 * so a test can replace single entries. Each opening method first closes what the object held. It
 * then runs one attempt at a time through WithRetries, and sets fd_ only inside an attempt that
 * succeeds. Read, Write and Remaining track position_ and length_ for the open file. WriteUncached
 * switches O_DIRECT on and off as the alignment of each piece allows.
 */
#include "file/RetryingFile.h"

#include <cerrno>
#include <random>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file/FileError.h"

namespace kavelmark
{
namespace
{

int LastError()
{
    return FileErrorFromErrno(errno);
}

// ::open is declared variadic, so it cannot fill the table's fixed three-argument entry directly.
int OpenFile(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

// Same reason as OpenFile: fcntl is variadic.
int SetFileStatusFlags(int fd, int flags)
{
    return ::fcntl(fd, F_SETFL, flags);
}

// A lock request the file system cannot serve (network and FUSE file systems, or a folder
// there) leaves the file unlocked rather than unusable.
bool NoLockSupport(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL ||
           error == EBADF;
}

// Takes lock (LOCK_SH or LOCK_EX) without waiting: 0, or a cause code to retry on.
int TryLock(int fd, int lock)
{
    // errno is only consulted when flock failed, thanks to the short-circuit.
    if (SystemCalls().flock(fd, lock | LOCK_NB) == 0 || NoLockSupport(errno))
    {
        return kFileOk;
    }
    // EWOULDBLOCK means another holder has the lock; the sharing violation it becomes is what
    // WithRetries waits out.
    return errno == EWOULDBLOCK ? kFileSharingViolation : LastError();
}

std::string RandomSuffix()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random{std::random_device{}()};
    // sizeof counts the terminating NUL: 62 characters plus NUL give 63, so indices run 0 to 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string suffix;
    for (int i = 0; i < 6; ++i)
    {
        suffix.push_back(kLetters[pick(random)]);
    }
    return suffix;
}

// Unnamed files get their name through /proc, which linkat needs without privileges.
bool UnnamedFilesUsable()
{
    return ::access("/proc/self/fd", X_OK) == 0;
}

} // namespace

FileSystemCalls& SystemCalls()
{
    // Initializers follow the field order of FileSystemCalls. The static reference lets a test's
    // replaced entry stay in effect for later calls.
    static FileSystemCalls calls{::write, ::fsync,  ::rename, OpenFile,          ::close,
                                 ::flock, ::linkat, ::read,   SetFileStatusFlags};
    return calls;
}

// By default the pauses between attempts really sleep; the other constructor lets a caller inject
// its own.
RetryingFile::RetryingFile() : pause_(&RetryingFile::Sleep)
{
}

RetryingFile::RetryingFile(Pause pause) : pause_(std::move(pause))
{
}

RetryingFile::~RetryingFile()
{
    Close();
}

void RetryingFile::Sleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

int RetryingFile::WithRetries(const std::function<int()>& attempt, const Pause& pause)
{
    int result = attempt();
    // Any result other than kFileOk is retried, not only a lock conflict. Pauses are
    // retry*retry*10 ms: 10, 40, 90, 160, 250, or 550 ms at most before the sixth and last
    // attempt.
    for (int retry = 1; retry <= 5 && result != kFileOk; ++retry)
    {
        pause(std::chrono::milliseconds(retry * retry * 10));
        result = attempt();
    }
    return result;
}

int RetryingFile::OpenForReading(const std::string& path, FinalLink finalLink)
{
    // Leaves fd_ at -1, so a failed open reports IsOpen() false.
    Close();
    const bool follow = finalLink == FinalLink::Follow;
    int result = WithRetries(
        [&]() -> int
        {
            // Non-blocking open so that a FIFO in place of the file cannot hang us.
            int fd = SystemCalls().open(path.c_str(),
                                        O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW), 0);
            if (fd < 0)
            {
                return LastError();
            }
            struct stat opened = {};
            struct stat named = {};
            int error = kFileOk;
            if (::fstat(fd, &opened) != 0)
            {
                error = LastError();
            }
            else if (!S_ISREG(opened.st_mode))
            {
                // Directories, devices and FIFOs count as access denied and are retried like any
                // failure.
                error = kFileAccessDenied;
            }
            else
            {
                error = TryLock(fd, LOCK_SH);
            }
            // Refuse re-checks with lstat, so a link now standing at the name differs from the
            // opened file and is refused. Follow uses stat and compares the link's target.
            if (error == kFileOk && ((follow ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named)) != 0 ||
                                     named.st_ino != opened.st_ino || named.st_dev != opened.st_dev))
            {
                // A save replaced the file while we waited for the lock: take the new one.
                error = kFileSharingViolation;
            }
            if (error != kFileOk)
            {
                ::close(fd);
                return error;
            }
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            fd_ = fd;
            // Remaining() works from this size taken at open, not from the current file.
            length_ = static_cast<std::uint64_t>(opened.st_size);
            return kFileOk;
        },
        pause_);
    if (result == kFileOk)
    {
        path_ = path;
        position_ = 0;
    }
    return result;
}

int RetryingFile::LockForWriting(const std::string& path)
{
    Close();
    int result = WithRetries(
        [&]() -> int
        {
            int fd = SystemCalls().open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
            if (fd < 0)
            {
                // A missing file counts as success with no descriptor, so WithRetries stops at
                // once and path_ stays unset.
                return errno == ENOENT ? kFileOk : LastError();
            }
            if (int error = TryLock(fd, LOCK_EX); error != kFileOk)
            {
                SystemCalls().close(fd);
                return error;
            }
            fd_ = fd;
            return kFileOk;
        },
        pause_);
    if (result == kFileOk && fd_ >= 0)
    {
        path_ = path;
    }
    return result;
}

int RetryingFile::LockFolder(const std::string& folder)
{
    Close();
    int result = WithRetries(
        [&]() -> int
        {
            int fd = SystemCalls().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
            if (fd < 0)
            {
                // A folder that may be written but not read can still take the file.
                return errno == EACCES ? kFileOk : errno == ENOENT ? kFileBadPath : LastError();
            }
            if (int error = TryLock(fd, LOCK_EX); error != kFileOk)
            {
                SystemCalls().close(fd);
                return error;
            }
            fd_ = fd;
            return kFileOk;
        },
        pause_);
    if (result == kFileOk && fd_ >= 0)
    {
        path_ = folder;
    }
    return result;
}

int RetryingFile::CreateTemporary(const std::string& folder, const std::string& prefix)
{
    Close();
    std::string name;
    // Checked once per call; an attempt that finds O_TMPFILE unsupported switches the remaining
    // attempts to named files.
    bool unnamedUsable = UnnamedFilesUsable();
    int result = WithRetries(
        [&]() -> int
        {
            int fd = -1;
            if (unnamedUsable)
            {
                fd = SystemCalls().open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
                // These errors mean the kernel or file system lacks unnamed files; any other error
                // ends the attempt.
                if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                {
                    return LastError();
                }
                unnamedUsable = fd >= 0;
            }
            // A name already taken (EEXIST) draws a new suffix, up to 100 times.
            for (int attempt = 0; fd < 0 && attempt < 100; ++attempt)
            {
                name = prefix + RandomSuffix();
                fd = SystemCalls().open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW,
                                        0600);
                if (fd < 0 && errno != EEXIST)
                {
                    return LastError();
                }
            }
            if (fd < 0)
            {
                return kFileDirectoryFull;
            }
            // Tells the clean-up of another save that this file is still being written.
            TryLock(fd, LOCK_EX);
            fd_ = fd;
            return kFileOk;
        },
        pause_);
    if (result == kFileOk)
    {
        // path_ stays empty exactly while the file has no name, which is what HasName() tests.
        path_ = unnamedUsable ? std::string() : name;
        length_ = 0;
        position_ = 0;
    }
    return result;
}

int RetryingFile::GiveName(const std::string& prefix)
{
    if (fd_ < 0)
    {
        return kFileInvalidHandle;
    }
    if (HasName())
    {
        return kFileOk;
    }
    std::string handle = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string name = prefix + RandomSuffix();
        // /proc/self/fd/N is a link to the open file; AT_SYMLINK_FOLLOW makes linkat name the file
        // it leads to, not the link.
        if (SystemCalls().linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        {
            path_ = name;
            return kFileOk;
        }
        if (errno != EEXIST)
        {
            return LastError();
        }
    }
    return kFileDirectoryFull;
}

std::size_t RetryingFile::Read(char* buffer, std::size_t size)
{
    // Reads past the page cache would need the alignment that a caller's buffer need not have.
    if (uncached_ && !SetUncached(false))
    {
        // Returning 0 looks to the caller like the end of the data.
        return 0;
    }
    std::size_t done = 0;
    while (fd_ >= 0 && done < size)
    {
        ssize_t got = SystemCalls().read(fd_, buffer + done, size - done);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        // Zero (end of file) and errors both stop the loop, and the bytes read so far are still
        // returned.
        if (got <= 0)
        {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    position_ += done;
    return done;
}

std::uint64_t RetryingFile::Remaining() const
{
    // A position beyond the recorded length yields 0 rather than a wrapped-around difference.
    return position_ < length_ ? length_ - position_ : 0;
}

int RetryingFile::Write(const char* data, std::size_t size)
{
    if (fd_ < 0)
    {
        return kFileInvalidHandle;
    }
    // Switching O_DIRECT off first keeps an unaligned write from reaching a descriptor that
    // demands alignment.
    if (uncached_ && !SetUncached(false))
    {
        return LastError();
    }
    return WriteAll(data, size);
}

int RetryingFile::WriteUncached(const char* data, std::size_t size)
{
    if (fd_ < 0)
    {
        return kFileInvalidHandle;
    }
    // For example, 8192 bytes at a page-aligned address at position 4096 qualify. 100 bytes do
    // not, so they go through Write, which also turns uncached mode off.
    const bool aligned = reinterpret_cast<std::uintptr_t>(data) % kUncachedAlignment == 0 &&
                         size % kUncachedAlignment == 0 && position_ % kUncachedAlignment == 0;
    // O_DIRECT is tried at most once per opened file after a refusal, until Close clears the mark.
    if (aligned && !uncachedRefused_ && !uncached_ && !SetUncached(true))
    {
        uncachedRefused_ = true;
    }
    return aligned && uncached_ ? WriteAll(data, size) : Write(data, size);
}

bool RetryingFile::SetUncached(bool uncached)
{
    const int flags = ::fcntl(fd_, F_GETFL);
    // Only O_DIRECT changes; the other status flags are kept. uncached_ changes only when fcntl
    // succeeds.
    if (flags < 0 || SystemCalls().setStatusFlags(fd_, uncached ? flags | O_DIRECT : flags & ~O_DIRECT) != 0)
    {
        return false;
    }
    uncached_ = uncached;
    return true;
}

int RetryingFile::WriteAll(const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size)
    {
        ssize_t written = SystemCalls().write(fd_, data + done, size - done);
        if (written < 0 && errno == EINTR)
        {
            continue;
        }
        // Some file systems take the flag and refuse only the write itself: the rest goes
        // through the cache, and so does every later write to this file.
        if (written < 0 && errno == EINVAL && uncached_)
        {
            uncachedRefused_ = true;
            if (!SetUncached(false))
            {
                return LastError();
            }
            continue;
        }
        if (written < 0)
        {
            return LastError();
        }
        if (written == 0)
        {
            // A write of zero bytes would repeat forever, so it ends the loop as a full disk.
            return kFileDiskFull;
        }
        done += static_cast<std::size_t>(written);
    }
    position_ += done;
    // Overwriting earlier bytes does not shrink length_; it only grows to the furthest position
    // written.
    length_ = std::max(length_, position_);
    return kFileOk;
}

int RetryingFile::Sync()
{
    if (fd_ < 0)
    {
        return kFileInvalidHandle;
    }
    return SystemCalls().fsync(fd_) == 0 ? kFileOk : LastError();
}

int RetryingFile::Close()
{
    if (fd_ < 0)
    {
        return kFileOk;
    }
    int result = SystemCalls().close(fd_) == 0 ? kFileOk : LastError();
    // The descriptor is forgotten even when close fails, so a second Close does nothing.
    fd_ = -1;
    uncached_ = false;
    uncachedRefused_ = false;
    return result;
}

} // namespace kavelmark
