#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kavelmark
{

// A file read at chosen offsets, never as a whole: the breached-password list is tens of
// gigabytes. Tests put a counting reader in its place.
class RandomReader
{
public:
    virtual ~RandomReader() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills `out` from `offset` on; returns the bytes read (fewer only at the end of the file),
    // or -1 when the file could not be read.
    virtual std::int64_t ReadAt(std::uint64_t offset, std::span<char> out) = 0;
};

// A reader of a regular file, or null when it cannot be opened.
std::unique_ptr<RandomReader> OpenRandomReader(const std::string& path);

} // namespace kavelmark
