#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "interchange/Export.h"
#include "interchange/Import.h"
#include "interchange/Recognise.h"
#include "store/PasswordStore.h"

namespace kavelmark
{

// What the tool and the program share around an import or an export: the formats by name,
// the all-or-nothing addition, and the export file that only its owner may read.

// "auto", "csv", "keepass-xml" or "bitwarden-json"; nothing for any other name.
std::optional<FormatChoice> FormatChoiceNamed(std::string_view name);
// "csv", "keepass-xml" or "bitwarden-json"; spreadsheetSafe goes with csv only.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name, bool spreadsheetSafe);

// AddImported, except that a refused entry takes back what the import added before it: false
// leaves the store as it was.
bool AddAllImported(PasswordStore& store, const ImportPlan& plan, ImportCount& count, ImportProblem& problem);

enum class ExportFileError
{
    None,
    Link,       // the name is a symbolic link, which the export does not follow
    NotRegular, // a folder, device or pipe
    Open,
    Write,
};

// Writes the export to path, created or truncated with mode 0600 before a byte is written, so
// that the passwords are never readable by others, not even for a moment. A write that fails
// part-way (Write) removes the file rather than leave part of the passwords behind.
ExportFileError WriteExportFile(const std::string& path, std::string_view text);

enum class ImportFileError
{
    None,
    Open,
    NotRegular, // a folder, device or pipe
    Read,
    TooLarge, // more than any export of a password file could be
};

// The whole of an export file, in a buffer that is wiped.
ImportFileError ReadImportFile(const std::string& path, SecureString& text);

} // namespace kavelmark
