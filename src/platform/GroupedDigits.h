#pragma once

#include <cstdint>
#include <string>

namespace kavelmark
{

// 1234567 as "1.234.567", the way German texts group digits.
std::string GroupedDigits(std::uint64_t number);

} // namespace kavelmark
