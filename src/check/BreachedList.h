#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "check/RandomReader.h"
#include "check/Sha1.h"

namespace kavelmark
{

// A local copy of the published list of breached passwords, in either of its forms. Nothing
// is ever sent anywhere: a lookup reads the copy on this computer.
enum class BreachedStatus
{
    NotListed, // the list does not hold the hash (or holds it with the count 0 of a padding line)
    Listed,    // the list holds it; count says how often it was seen
    ReadFailed // the list (or the range file the hash belongs in) could not be read
};

struct BreachedLookup
{
    BreachedStatus status = BreachedStatus::NotListed;
    std::uint64_t count = 0;
};

class BreachedList
{
public:
    virtual ~BreachedList() = default;
    virtual BreachedLookup Look(const Sha1Digest& digest) = 0;
};

// One text file of "SHA1:count" lines sorted by hash, searched by bisection over byte
// offsets: each step reads one block, so a lookup reads about log2(size / block) blocks.
// CR before the line end is allowed; a line that is not "40 hex digits:count" is skipped.
class SortedHashFile final : public BreachedList
{
public:
    static constexpr std::size_t kBlockSize = 4096;
    explicit SortedHashFile(std::unique_ptr<RandomReader> reader);
    BreachedLookup Look(const Sha1Digest& digest) override;

private:
    std::unique_ptr<RandomReader> reader_;
};

// A folder of range files as the list's downloader writes them: one per first five hex
// digits, named by them (with or without ".txt"), of "SUFFIX:count" lines for the other 35.
class RangeFolder final : public BreachedList
{
public:
    explicit RangeFolder(std::string folder);
    BreachedLookup Look(const Sha1Digest& digest) override;

private:
    std::string folder_;
};

enum class BreachedListOpen
{
    Opened,
    NoPath,     // no path was given
    Missing,    // nothing of that name
    NotReadable // neither a readable file nor a folder
};

// The list at `path`: a folder is read as range files, a file as the sorted list.
BreachedListOpen OpenBreachedList(const std::string& path, std::unique_ptr<BreachedList>& list);

} // namespace kavelmark
