/*
 * Runs the file tool's export and import commands. Both read the file's password from standard
 * input, load the store and report through tool lines, returning 0 on success, 1 when input,
 * loading or writing fails, and 2 when a request is refused. Export turns the whole store into
 * plaintext on standard output. Import reads the password and the export text from the same input
 * and plans the import completely before it loads, merges and saves, so any refusal leaves the
 * file as it was.
 */
#include "file/port/PortCommands.h"

#include <optional>

#include "crypto/CipherEngine.h"
#include "file/LoadSave.h"
#include "file/port/ToolInput.h"
#include "file/port/ToolOutput.h"
#include "interchange/Export.h"
#include "interchange/Import.h"
#include "interchange/InterchangeTexts.h"
#include "interchange/Recognise.h"
#include "interchange/Transfer.h"
#include "platform/SecureString.h"
#include "store/PasswordStore.h"

namespace kavelmark
{
namespace
{

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitRefused = 2;

} // namespace

int ExportCommand(std::string_view format, bool spreadsheetSafe, const std::string& path)
{
    // Asked without the spreadsheet flag, this only tests whether the name is known at all. The
    // second call below then fails only for a known format that does not take the flag.
    if (!ExportFormatNamed(format, false))
    {
        PrintToolLine("export knows the formats csv, keepass-xml and bitwarden-json");
        return kExitRefused;
    }
    const std::optional<ExportFormat> exportFormat = ExportFormatNamed(format, spreadsheetSafe);
    if (!exportFormat)
    {
        PrintToolLine("--spreadsheet-safe goes with --format csv");
        return kExitRefused;
    }
    bool inputFailed = false;
    const std::optional<SecureString> password = ReadPasswordLine(inputFailed);
    if (!password)
    {
        // A failed read of the input is a failure; a missing password line is a refusal.
        return inputFailed ? kExitFailed : kExitRefused;
    }
    PasswordStore store;
    if (!LoadExistingForTool(store, *password, path))
    {
        return kExitFailed;
    }
    SecureString out;
    std::size_t entries = 0;
    ImportProblem problem;
    if (!ExportEntries(store, *exportFormat, out, entries, problem))
    {
        PrintToolLine(EnglishText(problem));
        return kExitFailed;
    }
    PrintToolLine("WARNING: the export is plaintext; every password of " + path +
                  " stands unencrypted on standard output. Keep it from others and delete it when done.");
    return WriteStandardOutput(out) ? kExitDone : kExitFailed;
}

int ImportCommand(std::string_view format, const std::string& path)
{
    const std::optional<FormatChoice> choice = FormatChoiceNamed(format);
    if (!choice)
    {
        PrintToolLine("import knows the formats auto, csv, keepass-xml and bitwarden-json");
        return kExitRefused;
    }
    SecureString input;
    if (!ReadInput(input, false))
    {
        return kExitFailed;
    }
    // The password is taken from the front of the input, leaving the export text for ReadExport.
    std::optional<SecureString> password = TakePassword(input);
    if (!password)
    {
        return kExitRefused;
    }
    const RecognisedImport recognised = ReadExport(input, *choice);
    // The raw input is wiped as soon as it has been parsed into the plan.
    WipeString(input);
    const ImportPlan& plan = recognised.plan;
    if (recognised.format)
    {
        PrintToolLine("reading " + std::string(SourceFormatName(*recognised.format)));
    }
    const std::string unchanged = "nothing imported; " + path + " is unchanged";
    // Any planning problem refuses the whole import before the file is even opened.
    if (!plan.problems.empty())
    {
        for (const ImportProblem& problem : plan.problems)
        {
            PrintToolLine(EnglishText(problem));
        }
        PrintToolLine(unchanged);
        return kExitRefused;
    }
    if (RefuseOlderVersion(path))
    {
        return kExitFailed;
    }
    PasswordStore store;
    const LoadResult loaded = LoadForTool(store, *password, path);
    // A missing file is accepted, so an import can create a new file.
    if (loaded != LoadResult::Loaded && loaded != LoadResult::Missing)
    {
        PrintToolLine(unchanged);
        return kExitFailed;
    }
    ImportCount count;
    ImportProblem problem;
    if (!AddAllImported(store, plan, count, problem))
    {
        PrintToolLine(EnglishText(problem));
        PrintToolLine(unchanged);
        return kExitRefused;
    }
    // With nothing added there is no save, so the file keeps its bytes.
    if (count.entries == 0)
    {
        PrintToolLine("the input holds no entries; " + path + " is unchanged");
        return kExitDone;
    }
    if (Save(store, *password) != SaveResult::Saved)
    {
        PrintToolLine(unchanged);
        return kExitFailed;
    }
    PrintToolLine("imported " + std::to_string(count.entries) + " entries into " + path + " (" +
                  std::to_string(count.categories) + " new categories)");
    return kExitDone;
}

} // namespace kavelmark
