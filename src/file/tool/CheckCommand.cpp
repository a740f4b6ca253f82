/*
 * Loads the file with the password from standard input and collects its entries for checking. It
 * runs the password check against a German word list and an optional breached list, then writes
 * the report as text or as a single JSON line. The exit status is 0 without findings, 3 with any,
 * 1 when loading or writing fails, and 2 when no password was given.
 */
#include "file/tool/CheckCommand.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "check/CheckReportText.h"
#include "check/PasswordCheck.h"
#include "check/WordList.h"
#include "file/port/ToolInput.h"
#include "file/port/ToolOutput.h"

namespace kavelmark
{
namespace
{

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFound = 3;

std::string AsJson(const std::vector<CheckEntry>& entries, const CheckReport& report)
{
    nlohmann::json findings = nlohmann::json::array();
    for (const CheckFinding& finding : report.findings)
    {
        // finding.entry is an index into entries, the same vector the check ran on.
        const CheckEntry& entry = entries[finding.entry];
        findings.push_back({{"category", entry.category},
                            {"name", entry.name},
                            {"breached", finding.breached},
                            {"weak", finding.weak},
                            {"reused", finding.reused},
                            {"reasons", finding.reasons}});
    }
    // Besides the findings, the JSON carries the total number of checked entries and the notes.
    const nlohmann::json out = {{"entries", entries.size()}, {"findings", findings}, {"notes", report.notes}};
    return out.dump() + "\n";
}

} // namespace

int CheckCommand(const std::string& path, const std::string& breachedPath, bool json)
{
    bool inputFailed = false;
    const std::optional<SecureString> password = ReadPasswordLine(inputFailed);
    if (!password)
    {
        return inputFailed ? kExitFailed : kExitUsage;
    }
    std::vector<CheckEntry> entries;
    {
        PasswordStore store;
        if (!LoadExistingForTool(store, *password, path))
        {
            return kExitFailed;
        }
        entries = CollectCheckEntries(store);
    }
    const CheckReport report = RunPasswordCheck(entries, &GermanWords(), breachedPath);
    // Notes are printed as tool lines before the report goes to standard output.
    for (const std::string& note : report.notes)
    {
        PrintToolLine(note);
    }
    if (!WriteStandardOutput(json ? AsJson(entries, report) : CheckReportText(entries, report)))
    {
        return kExitFailed;
    }
    return report.findings.empty() ? 0 : kExitFound;
}

} // namespace kavelmark
