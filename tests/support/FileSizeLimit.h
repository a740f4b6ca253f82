#pragma once

#include <csignal>
#include <sys/resource.h>

namespace kavelmark::testing
{

// While it lives, no file of this process grows beyond bytes: a write that would ends short,
// then fails with EFBIG, as on a full disk (SIGXFSZ, which would end the process, ignored).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_ = {};
    void (*previousHandler_)(int) = SIG_DFL;
};

} // namespace kavelmark::testing
