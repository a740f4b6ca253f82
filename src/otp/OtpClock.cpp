/*
 * Gives the time for codes through an atomic function pointer, so a test's clock can be swapped
 * while other threads read the time.
 */
#include "otp/OtpClock.h"

#include <atomic>
#include <chrono>

namespace kavelmark
{

namespace
{

std::atomic<OtpClock> installed{nullptr};

} // namespace

std::int64_t OtpNow()
{
    if (const OtpClock clock = installed.load())
    {
        return clock();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

OtpClock SetOtpClock(OtpClock clock)
{
    return installed.exchange(clock);
}

} // namespace kavelmark
