#pragma once

#include <cstdint>
#include <string_view>

#include "otp/OtpHash.h"
#include "platform/SecureString.h"

namespace kavelmark
{

// The one-time password of RFC 4226 for a counter: the HMAC's dynamic truncation, reduced to
// `digits` decimal digits with leading zeros.
SecureString HotpCode(OtpHash hash, std::string_view key, std::uint64_t counter, int digits);

// The time-based code of RFC 6238 at `unixTime` (seconds since 1970, UTC) and how many whole
// seconds it stays valid (1 to period). Times before 1970 count as 0. period must be at least 1.
struct TotpCode
{
    SecureString code;
    int secondsLeft = 0;
};
TotpCode ComputeTotp(OtpHash hash, std::string_view key, int digits, std::uint32_t period, std::int64_t unixTime);

} // namespace kavelmark
