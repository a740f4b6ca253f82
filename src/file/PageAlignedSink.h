#pragma once

#include <cstddef>

#include "file/RetryingFile.h"

namespace kavelmark
{

// Gathers what is written into page-aligned chunks and hands each whole one to the file to be
// written past the page cache (RetryingFile::WriteUncached); the tail goes through the cache at
// Finish. A file smaller than a chunk is written at Finish in one piece.
class PageAlignedSink final : public ByteSink
{
public:
    explicit PageAlignedSink(RetryingFile& file);
    ~PageAlignedSink() override;
    PageAlignedSink(const PageAlignedSink&) = delete;
    PageAlignedSink& operator=(const PageAlignedSink&) = delete;

    // 0 or the cause code of the first failed write; after a failure nothing more is written.
    int Write(const char* data, std::size_t size) override;
    // Writes what is still gathered. 0 or the cause code of the first failed write.
    int Finish();

    // A multiple of RetryingFile::kUncachedAlignment, large enough that each write's own cost vanishes.
    static constexpr std::size_t kChunkSize = 1024 * 1024;

private:
    RetryingFile& file_;
    char* chunk_ = nullptr;
    std::size_t used_ = 0;
    int error_ = 0;
};

} // namespace kavelmark
