#pragma once

#include <cstdint>

namespace kavelmark
{

// The time that codes are made for: seconds since 1970 (UTC), from the system clock unless a
// test has set a clock of its own.
std::int64_t OtpNow();

using OtpClock = std::int64_t (*)();
// Installs a clock (nullptr: the system's) and returns the previous one.
OtpClock SetOtpClock(OtpClock clock);

} // namespace kavelmark
