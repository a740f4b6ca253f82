/*
 * Checks lookups of SHA-1 digests in lists of "HEX:count" lines sorted by digest. A seeded
 * generator builds a million sorted lines once per suite and records where each line starts.
 * SortedHashFile is opened over a CountingReader so that every lookup can be held to a few reads
 * of bounded size. The big-file tests cover known strings, the first and last line, and lines
 * around every block boundary together with the digests one above and one below. Smaller files
 * cover CR LF ends, a missing last line end and damaged lines. Further tests cover a folder of
 * per-prefix range files opened through OpenBreachedList, and paths that hold no list.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/BreachedList.h"
#include "check/RandomReader.h"
#include "check/Sha1.h"

namespace kavelmark
{
namespace
{

namespace fs = std::filesystem;

// Hashes of known strings as the published list writes them (digests from Python's hashlib and
// the list's own example), with counts of our choosing.
struct KnownLine
{
    const char* text;
    const char* hex;
    std::uint64_t count;
};
constexpr KnownLine kKnown[] = {
    {"password", "5B471832015FA1C0345C6DCA049587F81D97175B", 9545824},
    {"123456", "7C4A8D09CA3762AF61E59520943DC26494F8941B", 37359195},
    {"Schmetterling", "7CA2E7A2F7BE8724F508C59F9C543F85EE1D86BE", 12345},
};
// Not among kKnown; lookups of it are expected to find nothing.
constexpr const char* kNotListedHex = "F3BBBD66A63D4BF1747940578EC3D0103530E21D"; // "hunter2"

// One generated line, where offset is the byte at which the line starts in the written file,
// filled in by WriteSorted.
struct Line
{
    Sha1Digest digest;
    std::uint64_t count;
    std::uint64_t offset = 0;
};

// Counts the reads a lookup makes; each is at most one block and one line.
class CountingReader final : public RandomReader
{
public:
    // reads and largest refer to the fixture's own counters, so the fixture can reset them before
    // a lookup and read them after it, while the SortedHashFile owns this reader.
    CountingReader(std::unique_ptr<RandomReader> inner, int& reads, std::uint64_t& largest)
        : inner_(std::move(inner)), reads_(reads), largest_(largest)
    {
    }
    std::uint64_t Size() const override
    {
        return inner_->Size();
    }
    std::int64_t ReadAt(std::uint64_t offset, std::span<char> out) override
    {
        ++reads_;
        // Records the largest buffer asked for, not the number of bytes returned.
        largest_ = std::max<std::uint64_t>(largest_, out.size());
        return inner_->ReadAt(offset, out);
    }

private:
    std::unique_ptr<RandomReader> inner_;
    int& reads_;
    std::uint64_t& largest_;
};

Sha1Digest FromHex(const char* hex)
{
    Sha1Digest digest{};
    EXPECT_TRUE(ParseSha1Hex(hex, digest));
    return digest;
}

// The digest one above or below, as a 160-bit number.
Sha1Digest Step(Sha1Digest digest, int by)
{
    // The digest is read as a big-endian number, so byte 19 is the least significant. The carry or
    // borrow moves on only while a byte wraps: with by = +1, ...12 FF becomes ...13 00. The wrap
    // tests look only at 0xFF and 0x00, so by is meant to be +1 or -1.
    for (int i = 19; i >= 0; --i)
    {
        const int old = digest[i];
        digest[i] = static_cast<std::uint8_t>(old + by);
        if ((by > 0 && old != 0xFF) || (by < 0 && old != 0x00))
        {
            break;
        }
    }
    return digest;
}

// The splitmix64 generator adds a fixed step to the state and mixes the result, so one seed gives
// the same sequence, and so the same file, on every run.
std::uint64_t SplitMix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Sorted random hashes with the known ones among them, written as the list writes them.
std::vector<Line> MakeLines(std::size_t count, std::uint64_t seed)
{
    std::vector<Line> lines;
    for (const KnownLine& known : kKnown)
    {
        lines.push_back({FromHex(known.hex), known.count});
    }
    std::uint64_t state = seed;
    // Each digest takes 20 bytes from three 64-bit words, low byte first, and the third word gives
    // only its 4 low bytes. Counts fall between 1 and 100000.
    while (lines.size() < count)
    {
        Line line{};
        for (std::size_t i = 0; i < 20; i += 8)
        {
            const std::uint64_t word = SplitMix(state);
            for (std::size_t b = 0; b < 8 && i + b < 20; ++b)
            {
                line.digest[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
            }
        }
        line.count = SplitMix(state) % 100000 + 1;
        lines.push_back(line);
    }
    // The byte-wise order of the digests matches the order of their hex text, so the file comes
    // out sorted as the list is. Removing duplicates could leave fewer than count lines, which the
    // first big-file test checks.
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.digest < b.digest; });
    lines.erase(
        std::unique(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.digest == b.digest; }),
        lines.end());
    return lines;
}

// lines is changed in place to give each line its offset. The ending's length counts, so with
// "\r\n" every line is one byte longer.
void WriteSorted(const fs::path& path, std::vector<Line>& lines, const char* ending)
{
    std::ofstream out(path, std::ios::binary);
    std::uint64_t offset = 0;
    for (Line& line : lines)
    {
        line.offset = offset;
        const std::string text = Sha1Hex(line.digest) + ":" + std::to_string(line.count) + ending;
        out << text;
        offset += text.size();
    }
}

class SortedFileTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The file is built once for the whole suite because a million lines are slow to make, and
        // the process id keeps parallel runs apart. The statics are raw pointers, created in
        // SetUpTestSuite and deleted in TearDownTestSuite.
        folder_ = new fs::path(fs::temp_directory_path() / ("kavelmark-breached-" + std::to_string(::getpid())));
        fs::create_directories(*folder_);
        lines_ = new std::vector<Line>(MakeLines(1000000, 7));
        WriteSorted(*folder_ / "list.txt", *lines_, "\n");
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(*folder_);
        delete folder_;
        delete lines_;
    }

    void SetUp() override
    {
        // Each test gets a new SortedHashFile that reads the shared file through the counting
        // wrapper.
        file_ = std::make_unique<SortedHashFile>(
            std::make_unique<CountingReader>(OpenRandomReader((*folder_ / "list.txt").string()), reads_, largest_));
    }

    // A lookup in the big file, with the blocks it read.
    BreachedLookup Look(const Sha1Digest& digest, int* readsOut = nullptr)
    {
        reads_ = 0;
        largest_ = 0;
        const BreachedLookup result = file_->Look(digest);
        EXPECT_LE(reads_, 25);
        // A read may cover one block plus one line; the 128 extra bytes leave room for 40 hex
        // digits, the colon, a count and the line end.
        EXPECT_LE(largest_, SortedHashFile::kBlockSize + 128);
        if (readsOut)
        {
            *readsOut = reads_;
        }
        return result;
    }

    int reads_ = 0;
    std::uint64_t largest_ = 0;
    std::unique_ptr<SortedHashFile> file_;
    static fs::path* folder_;
    static std::vector<Line>* lines_;
};
fs::path* SortedFileTest::folder_ = nullptr;
std::vector<Line>* SortedFileTest::lines_ = nullptr;

TEST_F(SortedFileTest, KnownStringsFirstAndLastLineAreFoundInAFewBlocks)
{
    ASSERT_EQ(lines_->size(), 1000000u);
    for (const KnownLine& known : kKnown)
    {
        int reads = 0;
        const BreachedLookup found = Look(Sha1(known.text), &reads);
        EXPECT_EQ(found.status, BreachedStatus::Listed) << known.text;
        EXPECT_EQ(found.count, known.count) << known.text;
        // log2(about 46 MB / 4 KiB) is a little over 13: about 14 steps and the last read.
        EXPECT_LE(reads, 16) << known.text;
    }
    // The first and last lines lie at the two ends of the search range.
    for (const Line* line : {&lines_->front(), &lines_->back()})
    {
        const BreachedLookup found = Look(line->digest);
        EXPECT_EQ(found.status, BreachedStatus::Listed);
        EXPECT_EQ(found.count, line->count);
    }
    Sha1Digest lowest{};
    Sha1Digest highest{};
    highest.fill(0xFF);
    // The lowest and highest possible digests probe past both ends of the data, and the third
    // probes a gap inside it.
    for (const Sha1Digest& absent : {lowest, highest, FromHex(kNotListedHex)})
    {
        EXPECT_EQ(Look(absent).status, BreachedStatus::NotListed);
    }
}

TEST_F(SortedFileTest, HashesAroundEveryBlockBoundary)
{
    const std::uint64_t size = fs::file_size(*folder_ / "list.txt");
    std::size_t index = 0;
    int checked = 0;
    // For each block boundary below the file's end, the loop below moves index to the last line
    // that starts at or before boundary - 1, which is the line holding the block's last byte. A
    // line that starts 30 bytes before the boundary is such a line and runs on into the next
    // block.
    for (std::uint64_t boundary = SortedHashFile::kBlockSize; boundary < size; boundary += SortedHashFile::kBlockSize)
    {
        // The line that holds the boundary's last byte before it, and its neighbours.
        while (index + 1 < lines_->size() && (*lines_)[index + 1].offset <= boundary - 1)
        {
            ++index;
        }
        // Looks up the line before it through the two after it, clamped to the last line, so both
        // a line split across the boundary and the line starting just after it are found.
        for (std::size_t i = index == 0 ? 0 : index - 1; i <= std::min(index + 2, lines_->size() - 1); ++i)
        {
            const Line& line = (*lines_)[i];
            const BreachedLookup found = Look(line.digest);
            ASSERT_EQ(found.status, BreachedStatus::Listed) << "line " << i << " at " << boundary;
            ASSERT_EQ(found.count, line.count);
            // Only the line holding the boundary's last byte and the line after it get the
            // neighbour probes, which makes two checks per boundary.
            if (i != index && i != index + 1)
            {
                continue;
            }
            // Just below and just above a listed hash nothing is listed (the hashes are random,
            // so neighbours one apart do not occur).
            ASSERT_EQ(Look(Step(line.digest, -1)).status, BreachedStatus::NotListed) << "below line " << i;
            ASSERT_EQ(Look(Step(line.digest, +1)).status, BreachedStatus::NotListed) << "above line " << i;
            ++checked;
        }
    }
    // At two checks per boundary, more than 20000 means over 10000 boundaries were crossed.
    EXPECT_GT(checked, 20000);
}

class SmallFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test name keeps each test's folder apart from the others, and TearDown removes it.
        folder_ = fs::temp_directory_path() / ("kavelmark-breached-small-" + std::to_string(::getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        fs::remove_all(folder_);
    }
    BreachedLookup Look(const fs::path& path, const Sha1Digest& digest)
    {
        // The list is reopened only when the path changes, so all lookups in one file share one
        // open list.
        if (path != openPath_)
        {
            EXPECT_EQ(OpenBreachedList(path.string(), list_), BreachedListOpen::Opened);
            openPath_ = path;
        }
        // If opening failed, list_ stays empty and the lookup counts as ReadFailed.
        return list_ ? list_->Look(digest) : BreachedLookup{BreachedStatus::ReadFailed, 0};
    }
    fs::path folder_;
    fs::path openPath_;
    std::unique_ptr<BreachedList> list_;
};

TEST_F(SmallFileTest, CrLfLineEndsAndAMissingLastLineEnd)
{
    std::vector<Line> lines = MakeLines(20000, 11);
    WriteSorted(folder_ / "crlf.txt", lines, "\r\n");
    // Every seventh of the 20000 lines is enough to cross many blocks with the longer CR LF ends.
    for (std::size_t i = 0; i < lines.size(); i += 7)
    {
        const BreachedLookup found = Look(folder_ / "crlf.txt", lines[i].digest);
        ASSERT_EQ(found.status, BreachedStatus::Listed) << i;
        ASSERT_EQ(found.count, lines[i].count);
    }
    // A single line with no line end at all; its count of 3 must still be read.
    std::ofstream(folder_ / "unended.txt", std::ios::binary) << "5B471832015FA1C0345C6DCA049587F81D97175B:3";
    EXPECT_EQ(Look(folder_ / "unended.txt", Sha1("password")).count, 3u);
}

TEST_F(SmallFileTest, DamagedLinesAreSkippedAndTheirNeighboursStillFound)
{
    std::vector<Line> lines = MakeLines(20000, 13);
    std::vector<bool> damaged(lines.size());
    {
        std::ofstream out(folder_ / "damaged.txt", std::ios::binary);
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            const std::string hex = Sha1Hex(lines[i].digest);
            damaged[i] = i % 37 == 5;
            // In turn: a digit short, a letter that is no hex digit, no count, a count with a
            // letter, and text that is no line of the list at all.
            switch (damaged[i] ? (i / 37) % 5 : 5)
            {
            case 0:
                out << hex.substr(1) << ":" << lines[i].count << "\n";
                break;
            case 1:
                out << "G" << hex.substr(1) << ":" << lines[i].count << "\n";
                break;
            case 2:
                out << hex << ":\n";
                break;
            case 3:
                out << hex << ":12x\n";
                break;
            case 4:
                out << "<html>not a list</html>\n";
                break;
            default:
                out << hex << ":" << lines[i].count << "\n";
            }
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (damaged[i] && (i / 37) % 5 == 4)
        {
            continue; // its hash is not in the file at all
        }
        const BreachedLookup found = Look(folder_ / "damaged.txt", lines[i].digest);
        // A damaged line is never a hit, even when its digest is intact and only the count is bad,
        // and the intact lines around each damaged one must still be found.
        ASSERT_EQ(found.status, damaged[i] ? BreachedStatus::NotListed : BreachedStatus::Listed) << i;
    }
}

TEST_F(SmallFileTest, RangeFolderAsTheDownloaderWritesIt)
{
    // "password" in an upper-case ".txt" file among padding lines of count 0, "123456" in a
    // lower-case file without extension and CR LF ends.
    std::ofstream(folder_ / "5BAA6.txt", std::ios::binary) << "003D68EB55068C33ACE09247EE4C639306B:3\n"
                                                           << "1E4C9B93F3F0682250B6CF8331B7EE68FD8:9545824\n"
                                                           << "1E4C9B93F3F0682250B6CF8331B7EE68FD9:0\n";
    std::ofstream(folder_ / "7c4a8", std::ios::binary) << "d09ca3762af61e59520943dc26494f8941b:37359195\r\n";
    // Range files are named by the first five hex digits and their lines hold the other 35. Names
    // and hex in either case, with or without ".txt", are read.
    EXPECT_EQ(Look(folder_, Sha1("password")).count, 9545824u);
    EXPECT_EQ(Look(folder_, Sha1("123456")).count, 37359195u);
    // The "password" digest ends in FD8, so one above it ends in FD9, a padding line of count 0
    // that must still count as not listed. One below it ends in FD7, which is absent.
    EXPECT_EQ(Look(folder_, Step(Sha1("password"), +1)).status, BreachedStatus::NotListed);
    EXPECT_EQ(Look(folder_, Step(Sha1("password"), -1)).status, BreachedStatus::NotListed);
    // No range file for the prefix: the folder is incomplete, which is not "not listed".
    EXPECT_EQ(Look(folder_, Sha1("Schmetterling")).status, BreachedStatus::ReadFailed);
}

TEST(BreachedListOpenTest, PathsThatAreNoList)
{
    std::unique_ptr<BreachedList> list;
    // An empty path, a path that does not exist and a path that exists but holds no list each give
    // their own result, and list is never set.
    EXPECT_EQ(OpenBreachedList("", list), BreachedListOpen::NoPath);
    EXPECT_EQ(OpenBreachedList("/nonexistent/kavelmark/list.txt", list), BreachedListOpen::Missing);
    EXPECT_EQ(OpenBreachedList("/dev/null", list), BreachedListOpen::NotReadable);
    EXPECT_EQ(list, nullptr);
}

} // namespace
} // namespace kavelmark
