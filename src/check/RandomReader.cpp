/*
 * Reads a regular file at given offsets through pread, behind the RandomReader interface.
 * OpenRandomReader opens the file, keeps its size and hands the descriptor to FileReader, which
 * owns it until destruction.
 */
#include "check/RandomReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavelmark
{
namespace
{

// Owns the descriptor and closes it on destruction. Copying is deleted so that two objects never
// close one descriptor.
class FileReader final : public RandomReader
{
public:
    FileReader(int fd, std::uint64_t size) : fd_(fd), size_(size)
    {
    }
    ~FileReader() override
    {
        ::close(fd_);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    std::uint64_t Size() const override
    {
        return size_;
    }

    // pread leaves the file position alone, so reads at different offsets do not disturb each
    // other. The loop retries after a signal interruption, continues after short reads, and stops
    // at end of file, returning the bytes it got so far.
    std::int64_t ReadAt(std::uint64_t offset, std::span<char> out) override
    {
        std::size_t done = 0;
        while (done < out.size())
        {
            const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
            {
                continue;
            }
            if (got < 0)
            {
                return -1;
            }
            if (got == 0)
            {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        return static_cast<std::int64_t>(done);
    }

private:
    int fd_;
    std::uint64_t size_;
};

} // namespace

std::unique_ptr<RandomReader> OpenRandomReader(const std::string& path)
{
    // O_CLOEXEC keeps the descriptor from passing into child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return nullptr;
    }
    struct stat info
    {
    };
    // Directories and devices are refused. The size taken here is the one Size reports for the
    // reader's whole life.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileReader>(fd, static_cast<std::uint64_t>(info.st_size));
}

} // namespace kavelmark
