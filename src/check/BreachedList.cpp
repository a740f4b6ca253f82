/*
 * Looks up a SHA-1 digest in a local list of breached passwords, held either as one sorted file
 * (SortedHashFile, bisecting byte offsets through a RandomReader) or as a folder of range files
 * (RangeFolder, scanning the one file named by the digest's first five hex digits). Both compare
 * hashes as arrays of 40 nibbles, so upper- and lower-case hex match and a 35-digit suffix can sit
 * after the five nibbles the file name supplies. OpenBreachedList picks the form from what the
 * path is. A line found with count 0 is reported as NotListed.
 */
#include "check/BreachedList.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace kavelmark
{
namespace
{

// Longer than any well-formed line ("40 hex digits:20 digits" and CR LF), so that the last
// search step can read the whole line that starts just before its end.
constexpr std::size_t kLongestLine = 128;

// A range file is a few dozen kilobytes; anything far larger is not one.
constexpr std::uintmax_t kLargestRangeFile = 16u << 20;

enum class LineParse
{
    Ok,
    Damaged
};

// "HEX:count" with `hexDigits` digits before the colon, CR already cut off.
LineParse ParseLine(std::string_view line, std::size_t hexDigits, std::uint8_t* hash, std::uint64_t& count)
{
    // The minimum is the digits, the colon and one count digit: for 40 hex digits at least 42
    // characters, so an empty count is damage.
    if (line.size() < hexDigits + 2 || line[hexDigits] != ':')
    {
        return LineParse::Damaged;
    }
    // Read as one nibble per digit into pairs; an odd count (the 35 of a range suffix) is
    // completed by the caller's prefix nibble.
    for (std::size_t i = 0; i < hexDigits; ++i)
    {
        const char c = line[i];
        int value = -1;
        if (c >= '0' && c <= '9')
        {
            value = c - '0';
        }
        else if (c >= 'A' && c <= 'F')
        {
            value = c - 'A' + 10;
        }
        else if (c >= 'a' && c <= 'f')
        {
            value = c - 'a' + 10;
        }
        if (value < 0)
        {
            return LineParse::Damaged;
        }
        // One nibble per element, the layout Nibbles produces, so a memcmp over the array orders
        // hashes like their hex text.
        hash[i] = static_cast<std::uint8_t>(value);
    }
    const std::string_view digits = line.substr(hexDigits + 1);
    // At most 19 digits keep the count below 10^19, under the uint64 maximum of about 1.8·10^19,
    // so the sum below cannot wrap.
    if (digits.size() > 19)
    {
        return LineParse::Damaged;
    }
    count = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
        {
            return LineParse::Damaged;
        }
        count = count * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return LineParse::Ok;
}

std::string_view WithoutCr(std::string_view line)
{
    // Only one trailing CR is cut.
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

std::array<std::uint8_t, 40> Nibbles(const Sha1Digest& digest)
{
    std::array<std::uint8_t, 40> nibbles{};
    for (std::size_t i = 0; i < 20; ++i)
    {
        // For example, the byte 0xA7 becomes the nibbles 10 and 7.
        nibbles[2 * i] = digest[i] >> 4;
        nibbles[2 * i + 1] = digest[i] & 0x0F;
    }
    return nibbles;
}

} // namespace

SortedHashFile::SortedHashFile(std::unique_ptr<RandomReader> reader) : reader_(std::move(reader))
{
}

BreachedLookup SortedHashFile::Look(const Sha1Digest& digest)
{
    const std::array<std::uint8_t, 40> target = Nibbles(digest);
    std::array<std::uint8_t, 40> hash{};
    std::uint64_t count = 0;
    // The final scan reads from lo up to hi + kLongestLine with hi - lo at most kBlockSize, which
    // is why the buffer has this size.
    std::vector<char> buffer(kBlockSize + kLongestLine);

    // Every line that starts before lo sorts before the target, every line that starts at or
    // after hi sorts after it; lo is always the start of a line.
    std::uint64_t lo = 0;
    // A file of at most kBlockSize bytes skips the bisection and is scanned whole below.
    std::uint64_t hi = reader_->Size();
    while (hi - lo > kBlockSize)
    {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        // One byte before mid tells whether a line starts at mid itself.
        const std::uint64_t from = mid - 1;
        const std::int64_t got = reader_->ReadAt(from, std::span(buffer.data(), kBlockSize));
        if (got < 0)
        {
            return {BreachedStatus::ReadFailed, 0};
        }
        const std::string_view block(buffer.data(), static_cast<std::size_t>(got));
        const std::size_t firstBreak = block.find('\n');
        bool decided = false;
        std::size_t start = firstBreak == std::string_view::npos ? block.size() : firstBreak + 1;
        // Walks the lines that start in this block before hi until one parses; damaged lines are
        // stepped over.
        while (!decided && from + start < hi)
        {
            const std::size_t end = block.find('\n', start);
            // A line cut off by the block's end is accepted only when the block reaches the end of
            // the file, whose last line may lack '\n'.
            const bool atEndOfFile = from + block.size() == reader_->Size();
            if (end == std::string_view::npos && !atEndOfFile)
            {
                // A line longer than a block is damage; what lies beyond it stays unsearched.
                break;
            }
            const std::size_t stop = end == std::string_view::npos ? block.size() : end;
            const std::string_view line = WithoutCr(block.substr(start, stop - start));
            // The offset just after this line's '\n', so lo stays at a line start.
            const std::uint64_t next = from + stop + (end == std::string_view::npos ? 0 : 1);
            if (ParseLine(line, 40, hash.data(), count) == LineParse::Ok)
            {
                const int order = std::memcmp(hash.data(), target.data(), hash.size());
                if (order == 0)
                {
                    return {count > 0 ? BreachedStatus::Listed : BreachedStatus::NotListed, count};
                }
                if (order < 0)
                {
                    lo = next;
                }
                else
                {
                    // The target sorts before this line, so nothing at or after its start can
                    // match.
                    hi = from + start;
                }
                decided = true;
            }
            start = stop + 1;
        }
        if (!decided)
        {
            // No readable line starts between mid and hi.
            hi = mid;
        }
    }

    // Reading past hi lets the line that starts just before hi be read whole. Example: lo 1000 and
    // hi 4000 read up to byte 4128 (4128 bytes), within the 4224-byte buffer.
    const std::uint64_t until = std::min<std::uint64_t>(reader_->Size(), hi + kLongestLine);
    const std::int64_t got = reader_->ReadAt(lo, std::span(buffer.data(), static_cast<std::size_t>(until - lo)));
    if (got < 0)
    {
        return {BreachedStatus::ReadFailed, 0};
    }
    const std::string_view rest(buffer.data(), static_cast<std::size_t>(got));
    // Lines starting at or after hi already sort after the target; within the range, the first
    // larger hash ends the scan because the file is sorted.
    for (std::size_t start = 0; start < rest.size() && lo + start < hi;)
    {
        std::size_t end = rest.find('\n', start);
        if (end == std::string_view::npos)
        {
            end = rest.size();
        }
        if (ParseLine(WithoutCr(rest.substr(start, end - start)), 40, hash.data(), count) == LineParse::Ok)
        {
            const int order = std::memcmp(hash.data(), target.data(), hash.size());
            if (order == 0)
            {
                return {count > 0 ? BreachedStatus::Listed : BreachedStatus::NotListed, count};
            }
            if (order > 0)
            {
                break;
            }
        }
        start = end + 1;
    }
    return {BreachedStatus::NotListed, 0};
}

RangeFolder::RangeFolder(std::string folder) : folder_(std::move(folder))
{
}

BreachedLookup RangeFolder::Look(const Sha1Digest& digest)
{
    const std::string hex = Sha1Hex(digest);
    const std::string prefix = hex.substr(0, 5);
    std::string lower = prefix;
    // Adding 32 maps ASCII 'A'..'F' to 'a'..'f'; digits pass through.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'F' ? c + 32 : c; });
    const std::filesystem::path folder(folder_);
    std::ifstream in;
    // Tried in this order; the first regular file of at most 16 MiB that opens is used, the rest
    // are not looked at.
    for (const std::string& name : {prefix + ".txt", prefix, lower + ".txt", lower})
    {
        std::error_code error;
        const std::filesystem::path path = folder / name;
        if (std::filesystem::is_regular_file(path, error) &&
            std::filesystem::file_size(path, error) <= kLargestRangeFile)
        {
            in.open(path, std::ios::binary);
            if (in)
            {
                break;
            }
        }
    }
    // Without the range file the hash's presence is unknown, so this is ReadFailed rather than
    // NotListed.
    if (!in.is_open())
    {
        return {BreachedStatus::ReadFailed, 0};
    }
    const std::array<std::uint8_t, 40> target = Nibbles(digest);
    std::array<std::uint8_t, 40> hash{};
    std::uint64_t count = 0;
    std::string line;
    while (std::getline(in, line))
    {
        // The suffix fills nibbles 5 to 39 and only those are compared; the first five are implied
        // by the file name. The first matching line wins.
        if (ParseLine(WithoutCr(line), 35, hash.data() + 5, count) == LineParse::Ok &&
            std::memcmp(hash.data() + 5, target.data() + 5, 35) == 0)
        {
            return {count > 0 ? BreachedStatus::Listed : BreachedStatus::NotListed, count};
        }
    }
    // getline stopping at end of file is normal; only bad() marks a read error.
    if (in.bad())
    {
        return {BreachedStatus::ReadFailed, 0};
    }
    return {BreachedStatus::NotListed, 0};
}

BreachedListOpen OpenBreachedList(const std::string& path, std::unique_ptr<BreachedList>& list)
{
    // Reset first so that no earlier list is left in place when this call does not open one.
    list.reset();
    if (path.empty())
    {
        return BreachedListOpen::NoPath;
    }
    std::error_code error;
    // Any other status, including a failed query, goes on to OpenRandomReader, whose null result
    // becomes NotReadable.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
    {
        return BreachedListOpen::Missing;
    }
    if (status.type() == std::filesystem::file_type::directory)
    {
        // The folder's contents are not checked here; a missing range file shows up on lookup as
        // ReadFailed.
        list = std::make_unique<RangeFolder>(path);
        return BreachedListOpen::Opened;
    }
    std::unique_ptr<RandomReader> reader = OpenRandomReader(path);
    if (!reader)
    {
        return BreachedListOpen::NotReadable;
    }
    list = std::make_unique<SortedHashFile>(std::move(reader));
    return BreachedListOpen::Opened;
}

} // namespace kavelmark
