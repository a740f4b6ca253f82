#include "platform/FreedBlockWatch.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// Room in front of every block for its size, kept at the strictest alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// The watched text lives here, not on the heap, where it would be found in its own block.
char watched[256];
std::size_t watchedSize = 0;
bool found = false;

void Inspect(const void* block, std::size_t size)
{
    if (watchedSize == 0 || size < watchedSize)
    {
        return;
    }
    const char* bytes = static_cast<const char*>(block);
    found = found || std::search(bytes, bytes + size, watched, watched + watchedSize) != bytes + size;
}

} // namespace

void* operator new(std::size_t size)
{
    if (auto* block = static_cast<unsigned char*>(std::malloc(kHeader + size)))
    {
        std::memcpy(block, &size, sizeof size);
        return block + kHeader;
    }
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return operator new(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void operator delete(void* pointer) noexcept
{
    if (pointer == nullptr)
    {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    Inspect(pointer, size);
    std::free(block);
}

void operator delete(void* pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

namespace kavelmark::testing
{

void WatchFreedBlocksFor(std::string_view text)
{
    watchedSize = std::min(text.size(), sizeof watched);
    std::copy_n(text.data(), watchedSize, watched);
    found = false;
}

bool FreedBlockHeldText()
{
    return found;
}

} // namespace kavelmark::testing
