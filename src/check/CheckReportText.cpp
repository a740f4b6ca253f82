/*
 * Renders a check report as plain text: for each finding, in the report's order, the entry's
 * "category / name" line with its reasons indented four spaces below it, or only the nothing-found
 * sentence when the report holds no finding.
 */
#include "check/CheckReportText.h"

#include "check/CheckTexts.h"

namespace kavelmark
{

std::string CheckReportText(const std::vector<CheckEntry>& entries, const CheckReport& report)
{
    std::string text;
    for (const CheckFinding& finding : report.findings)
    {
        // finding.entry indexes `entries`, so the report must come from this same vector.
        const CheckEntry& entry = entries[finding.entry];
        text += entry.category + " / " + entry.name + "\n";
        for (const std::string& reason : finding.reasons)
        {
            text += "    " + reason + "\n";
        }
    }
    if (report.findings.empty())
    {
        text += std::string(kNothingFoundText) + "\n";
    }
    return text;
}

} // namespace kavelmark
