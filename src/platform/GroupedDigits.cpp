/*
 * Writes a number in decimal with a dot between groups of three digits.
 */
#include "platform/GroupedDigits.h"

namespace kavelmark
{

std::string GroupedDigits(std::uint64_t number)
{
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i)
    {
        // For 1234567, dots go before i = 1 and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
        {
            grouped += '.';
        }
        grouped += digits[i];
    }
    return grouped;
}

} // namespace kavelmark
