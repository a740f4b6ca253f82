#pragma once

#include <cstddef>
#include <string>

#include "interchange/Problem.h"
#include "platform/SecureString.h"
#include "store/PasswordStore.h"

namespace kavelmark
{

enum class ExportFormat
{
    Csv,                // the peers' columns, then Kavelmark's own (see Columns.h)
    CsvSpreadsheetSafe, // the same, with cells that a spreadsheet would run as formulas defused
    KeePassXml,         // a KeePass 2 XML file, one group per category, two-factor URIs as "otp"
    BitwardenJson,      // Bitwarden's unencrypted JSON, one folder per category
};

// Writes every entry of the store, in store order, as UTF-8 text in the given format to out,
// and how many there are to entries. Names and descriptions stay unexpanded. False, with a
// problem naming the entry, when an entry holds a text the format cannot carry (XML has no
// form for most control characters).
bool ExportEntries(const PasswordStore& store, ExportFormat format, SecureString& out, std::size_t& entries,
                   ImportProblem& problem);

} // namespace kavelmark
