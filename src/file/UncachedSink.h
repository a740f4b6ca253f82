#pragma once

#include <cstddef>

#include "file/RetryingFile.h"

namespace kavelmark
{

// Hands every write to RetryingFile::WriteUncached: what comes in whole aligned pieces (a
// BodyWriter's) goes past the page cache, the rest through it.
class UncachedSink final : public ByteSink
{
public:
    explicit UncachedSink(RetryingFile& file) : file_(file)
    {
    }
    int Write(const char* data, std::size_t size) override
    {
        return file_.WriteUncached(data, size);
    }

private:
    RetryingFile& file_;
};

} // namespace kavelmark
