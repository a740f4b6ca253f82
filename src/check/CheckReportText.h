#pragma once

#include <string>
#include <vector>

#include "check/PasswordCheck.h"

namespace kavelmark
{

// The report as plain text, UTF-8: per entry with a finding a line "category / name" and its
// reasons indented below it, worst first; the sentence that nothing was found when nothing was.
// No secret value appears in it.
std::string CheckReportText(const std::vector<CheckEntry>& entries, const CheckReport& report);

} // namespace kavelmark
