#include "file/PageAlignedSink.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "file/FileError.h"
#include "platform/SecureMemory.h"

namespace kavelmark
{

static_assert(PageAlignedSink::kChunkSize % RetryingFile::kUncachedAlignment == 0);

PageAlignedSink::PageAlignedSink(RetryingFile& file) : file_(file)
{
}

PageAlignedSink::~PageAlignedSink()
{
    if (chunk_ != nullptr)
    {
        // Ciphertext only, but the heap hands this memory on.
        WipeBytes(chunk_, kChunkSize);
        std::free(chunk_);
    }
}

int PageAlignedSink::Write(const char* data, std::size_t size)
{
    if (error_ != kFileOk)
    {
        return error_;
    }
    if (used_ == 0 && size == kChunkSize &&
        reinterpret_cast<std::uintptr_t>(data) % RetryingFile::kUncachedAlignment == 0)
    {
        // A whole chunk in aligned memory already (a BodyWriter's piece) goes on as it is.
        error_ = file_.WriteUncached(data, size);
        return error_;
    }
    if (chunk_ == nullptr && size != 0)
    {
        chunk_ = static_cast<char*>(std::aligned_alloc(RetryingFile::kUncachedAlignment, kChunkSize));
        if (chunk_ == nullptr)
        {
            throw std::bad_alloc();
        }
    }
    while (size != 0)
    {
        const std::size_t taken = std::min(kChunkSize - used_, size);
        std::memcpy(chunk_ + used_, data, taken);
        used_ += taken;
        data += taken;
        size -= taken;
        if (used_ == kChunkSize)
        {
            used_ = 0;
            if ((error_ = file_.WriteUncached(chunk_, kChunkSize)) != kFileOk)
            {
                return error_;
            }
        }
    }
    return kFileOk;
}

int PageAlignedSink::Finish()
{
    if (error_ == kFileOk)
    {
        // Also when nothing is left: the descriptor goes on as an ordinary one, which reads
        // need no alignment from.
        error_ = file_.Write(chunk_, used_);
        used_ = 0;
    }
    return error_;
}

} // namespace kavelmark
