/*
 * Tests RetryingFile::WriteUncached and large saves while FileSystemAnswers stands in for the
 * system calls. Under the guard, every write is counted so that one chosen write can fail with
 * ENOSPC. Depending on the answer, the guard also refuses to set O_DIRECT, or refuses writes on a
 * descriptor that has it. The tests check that bytes arrive in order however they are split, and
 * that whole chunks leave no pages in the page cache according to mincore. They check that a
 * file's digest is the same read past the cache or through it, that each answer saves the same
 * file, and that a failed save leaves the old file and nothing else.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "file/BodyWriter.h"
#include "file/FileError.h"
#include "file/FileIdentity.h"
#include "file/FileTestSupport.h"
#include "file/LoadSave.h"
#include "file/RetryingFile.h"
#include "support/PasswordFileFixture.h"

namespace kavelmark
{
namespace
{

using testing::ReadBytes;
using testing::Records;

constexpr std::size_t kChunk = BodyWriter::kPieceSize;

// How the file system answers a write past the page cache.
enum class Answer
{
    Takes,
    RefusesTheFlag,  // as file systems without direct I/O do when it is asked for
    RefusesTheWrite, // as some do only once the write comes
};

// A descriptor counts as uncached when O_DIRECT is among its status flags.
bool IsUncached(int fd)
{
    return (::fcntl(fd, F_GETFL) & O_DIRECT) != 0;
}

// These are globals because CountedWrite must fit a function pointer and cannot capture. Each
// guard's constructor resets both.
int writesSeen = 0;
int failingWrite = 0; // the write that fails with ENOSPC; 0: none

// Replaces the calls for the lifetime of the guard.
class FileSystemAnswers
{
public:
    // A copy of the whole table, put back by the destructor, so each guard undoes only its own
    // changes.
    explicit FileSystemAnswers(Answer answer) : saved_(SystemCalls())
    {
        writesSeen = 0;
        failingWrite = 0;
        if (answer == Answer::RefusesTheFlag)
        {
            // Only a request that includes O_DIRECT is refused; other flag changes reach the real
            // fcntl, so O_DIRECT can still be cleared afterwards.
            SystemCalls().setStatusFlags = [](int fd, int flags) -> int
            {
                if ((flags & O_DIRECT) != 0)
                {
                    errno = EINVAL;
                    return -1;
                }
                return ::fcntl(fd, F_SETFL, flags);
            };
        }
        const bool refusesTheWrite = answer == Answer::RefusesTheWrite;
        // write is replaced under every answer, Takes included, so failingWrite works for all
        // three.
        SystemCalls().write = refusesTheWrite ? CountedWrite<true> : CountedWrite<false>;
    }
    ~FileSystemAnswers()
    {
        SystemCalls() = saved_;
    }
    FileSystemAnswers(const FileSystemAnswers&) = delete;
    FileSystemAnswers& operator=(const FileSystemAnswers&) = delete;

private:
    template <bool refusesUncached> static ssize_t CountedWrite(int fd, const void* data, std::size_t size)
    {
        // This check comes before the count, so a write refused for being uncached does not move
        // writesSeen.
        if (refusesUncached && IsUncached(fd))
        {
            errno = EINVAL;
            return -1;
        }
        // Counting starts at 1. With failingWrite = 2, the first write goes through and the second
        // fails; 0 never matches.
        if (++writesSeen == failingWrite)
        {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    }

    FileSystemCalls saved_;
};

const Answer kAnswers[] = {Answer::Takes, Answer::RefusesTheFlag, Answer::RefusesTheWrite};

int CreateIn(const testing::TempDir& dir, const std::string& name, RetryingFile& file)
{
    // The file is created in the folder with a name that starts "<name>.", and the tests later
    // name it with that same string through GiveName.
    return file.CreateTemporary(dir.Path().string(), dir / (name + "."));
}

// Page-aligned memory, as a BodyWriter's pieces are.
class AlignedBytes
{
public:
    // The size is rounded up past the data. With kAlignment 4096, 0 bytes get 4096 and 4096 bytes
    // get 8192, so the copy always fits and the size is never zero.
    explicit AlignedBytes(const std::string& bytes)
        // aligned_alloc takes whole multiples of the alignment only.
        : data_(static_cast<char*>(std::aligned_alloc(kAlignment, (bytes.size() / kAlignment + 1) * kAlignment)),
                &std::free)
    {
        std::copy(bytes.begin(), bytes.end(), data_.get());
    }
    const char* At(std::size_t offset) const
    {
        return data_.get() + offset;
    }

private:
    static constexpr std::size_t kAlignment = RetryingFile::kUncachedAlignment;
    // Memory from aligned_alloc is returned with free, so free is the deleter.
    std::unique_ptr<char, decltype(&std::free)> data_;
};

// Writes bytes in the pieces given (the last one takes the rest).
void WritePieces(RetryingFile& file, const std::string& bytes, const std::vector<std::size_t>& pieces)
{
    const AlignedBytes aligned(bytes);
    std::size_t at = 0;
    for (std::size_t i = 0; i < pieces.size() && at < bytes.size(); ++i)
    {
        // Earlier pieces are cut to what is left. For "nothing" the loop never runs, so the file
        // is created and named without a single write.
        const std::size_t piece = i + 1 == pieces.size() ? bytes.size() - at : std::min(pieces[i], bytes.size() - at);
        ASSERT_EQ(file.WriteUncached(aligned.At(at), piece), kFileOk) << "piece " << i;
        at += piece;
    }
}

TEST(UncachedWriteTest, EveryByteArrivesInOrderWhateverThePiecesAndTheFileSystemsAnswer)
{
    struct Case
    {
        const char* name;
        std::size_t total;
        std::vector<std::size_t> pieces;
    };
    // Pieces of 72 and 5 bytes move the chunks after them to file offsets that are not
    // page-aligned. The 4096 piece keeps the alignment.
    const Case cases[] = {
        {"nothing", 0, {0}},
        {"one byte", 1, {1}},
        {"a chunk", kChunk, {kChunk}},
        {"chunks, then a tail", 3 * kChunk + 17, {kChunk, kChunk, kChunk, 17}},
        {"a tail, then chunks at odd places", 2 * kChunk + 72, {72, kChunk, kChunk}},
        {"an aligned piece among chunks", 2 * kChunk + 4096, {kChunk, 4096, kChunk}},
        {"a chunk at an odd place after a short piece", 2 * kChunk + 5, {kChunk, 5, kChunk}},
    };
    // The guard is built inside the inner loop, so each case under each answer starts with fresh
    // counters and real calls afterwards.
    for (const Answer answer : kAnswers)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << c.name << ", answer " << static_cast<int>(answer));
            FileSystemAnswers answers(answer);
            testing::TempDir dir;
            const std::string bytes = testing::DistinctBytes(c.total);
            RetryingFile file;
            ASSERT_EQ(CreateIn(dir, "pieces", file), kFileOk);
            WritePieces(file, bytes, c.pieces);
            ASSERT_EQ(file.GiveName(dir / "pieces."), kFileOk);
            EXPECT_TRUE(ReadBytes(file.Path()) == bytes);
        }
    }
}

// Whether the file system keeps its files in memory anyway, where no write bypasses the cache.
bool KeptInMemory(const std::string& folder)
{
    struct statfs info = {};
    // If statfs fails, this also answers true, so the cache test is skipped instead of judging an
    // unknown file system.
    return ::statfs(folder.c_str(), &info) != 0 || info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC;
}

// Which pages of the file the page cache holds, as the kernel tells.
std::vector<bool> CachedPages(const std::string& path)
{
    // If the open or fstat fails, or the file is empty, the result is empty.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info = {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size == 0)
    {
        return {};
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // The file is mapped only so mincore can be asked. A mapping outlives closing its descriptor.
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // One entry per page, rounded up, so a part-filled last page still counts.
    std::vector<unsigned char> resident((size + page - 1) / page);
    const bool told = mapped != MAP_FAILED && ::mincore(mapped, size, resident.data()) == 0;
    if (mapped != MAP_FAILED)
    {
        ::munmap(mapped, size);
    }
    std::vector<bool> cached;
    for (const unsigned char flag : resident)
    {
        // The low bit of each mincore byte means the page is resident. If the mapping or mincore
        // failed, every page reads as not cached.
        cached.push_back(told && (flag & 1) != 0);
    }
    return cached;
}

TEST(UncachedWriteTest, WholeChunksBypassThePageCacheAndTheTailDoesNot)
{
    testing::TempDir dir;
    if (KeptInMemory(dir.Path().string()))
    {
        GTEST_SKIP() << "the temporary folder is on a file system kept in memory";
    }
    RetryingFile file;
    ASSERT_EQ(CreateIn(dir, "cache", file), kFileOk);
    const std::string bytes = testing::DistinctBytes(2 * kChunk + 100);
    WritePieces(file, bytes, {kChunk, kChunk, 100});
    ASSERT_EQ(file.GiveName(dir / "cache."), kFileOk);
    const std::vector<bool> cached = CachedPages(file.Path());
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    ASSERT_EQ(cached.size(), (bytes.size() + page - 1) / page);
    // Only the pages that the two whole chunks cover are counted, and none of them may be cached.
    EXPECT_EQ(std::count(cached.begin(), cached.begin() + static_cast<std::ptrdiff_t>(2 * kChunk / page), true), 0);
    EXPECT_TRUE(cached.back()) << "the tail is written through the cache";
}

TEST(UncachedWriteTest, AFileWrittenPastTheCacheIsReadPastItWithTheSameDigest)
{
    testing::TempDir dir;
    RetryingFile file;
    ASSERT_EQ(CreateIn(dir, "digest", file), kFileOk);
    const std::string bytes = testing::DistinctBytes(2 * kChunk + 100);
    WritePieces(file, bytes, {kChunk, kChunk, 100});
    ASSERT_EQ(file.GiveName(dir / "digest."), kFileOk);
    const int fd = ::open(file.Path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The identity is taken while almost none of the file is in the cache.
    const FileIdentity pastTheCache = IdentityOfOpenFile(fd);
    // This is the descriptor opened above. IdentityOfOpenFile must leave it without O_DIRECT.
    EXPECT_FALSE(IsUncached(fd)) << "the descriptor's flags are put back";
    if (!KeptInMemory(dir.Path().string()))
    {
        // The look at whether the start is cached may read a few pages ahead; no more.
        const std::vector<bool> cached = CachedPages(file.Path());
        EXPECT_LT(std::count(cached.begin(), cached.end(), true), 64) << "of " << cached.size();
    }
    // ReadBytes goes through the page cache, so the second identity reads cached pages.
    ASSERT_EQ(ReadBytes(file.Path()), bytes); // now all of it is in the cache
    const FileIdentity throughTheCache = IdentityOfOpenFile(fd);
    ::close(fd);
    ASSERT_TRUE(pastTheCache.hasDigest);
    ASSERT_TRUE(throughTheCache.hasDigest);
    EXPECT_EQ(pastTheCache.digest, throughTheCache.digest);
}

class UncachedSaveTest : public testing::PasswordFileFixture
{
protected:
    // About 4 MB of records: three whole chunks and a tail.
    static std::vector<std::string> ManyRecords()
    {
        std::vector<std::string> records;
        // 40000 records, enough that the file exceeds three chunks; see the check on files[0].
        for (int i = 0; i < 40000; ++i)
        {
            records.push_back("_C__|_Eintrag " + std::to_string(i) + "_|_Beschreibung_|_nutzer" + std::to_string(i) +
                              "_|_Geheim-" + std::to_string(i * 7919) + "_|_https://example.org/" + std::to_string(i) +
                              "_|_");
        }
        return records;
    }
};

TEST_F(UncachedSaveTest, ALargeFileIsTheSameWhetherTheFileSystemTakesUncachedWritesOrNot)
{
    const std::vector<std::string> records = ManyRecords();
    std::vector<std::string> files;
    // Each answer saves to the same path in turn. The guard ends with its iteration, so the load
    // below uses the real calls.
    for (const Answer answer : kAnswers)
    {
        FileSystemAnswers answers(answer);
        ASSERT_EQ(SaveRecords(records, "pw"), SaveResult::Saved) << static_cast<int>(answer);
        files.push_back(ReadBytes(path));
    }
    ASSERT_GT(files[0].size(), 3 * kChunk);
    // The answers change only how bytes reach the disk, so the files must match byte for byte.
    EXPECT_TRUE(files[1] == files[0]);
    EXPECT_TRUE(files[2] == files[0]);
    ASSERT_EQ(LoadWith("pw"), LoadResult::Loaded);
    std::vector<std::string> expected = records;
    for (const std::string& builtIn : testing::BuiltIns())
    {
        expected.push_back(builtIn); // what a load adds where the file lacks them
    }
    EXPECT_TRUE(Records(store) == expected);
}

TEST_F(UncachedSaveTest, ALargeSaveThatFailsInItsSecondChunkLeavesTheOldFile)
{
    std::vector<std::string> records = ManyRecords();
    ASSERT_EQ(SaveRecords(records, "pw"), SaveResult::Saved);
    const std::string original = ReadBytes(path);
    records.front() = "_C__|_Neu_|_a_|_b_|_c_|_";
    {
        FileSystemAnswers answers(Answer::Takes);
        // This is set after the guard, whose constructor resets it to 0. The second counted write
        // of the save fails with ENOSPC.
        failingWrite = 2;
        EXPECT_EQ(SaveRecords(records, "pw"), WriteFailure(kFileDiskFull));
    }
    // The old file is still there, unchanged, and no temporary file is left beside it.
    EXPECT_TRUE(ReadBytes(path) == original);
    EXPECT_EQ(testing::FolderContents(dir.Path()), std::vector<std::string>{"pw.Kavelmark"});
}

} // namespace
} // namespace kavelmark
