#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/Problem.h"
#include "platform/SecureString.h"
#include "store/PasswordStore.h"

namespace kavelmark
{

// The category of a peer's row without a group, and the labels of a category that an
// import creates without labels of its own.
inline constexpr std::string_view kImportCategory = "Importiert";
inline constexpr std::array<std::string_view, 3> kImportLabels = {"User", "Password (*)", "Host"};
// Built-in categories that rows of a known kind go to when they name no group: web logins,
// notes and payment cards.
inline constexpr std::string_view kWebCategory = "Web-Site";
inline constexpr std::string_view kNoteCategory = " Hmm?";
inline constexpr std::string_view kCardCategory = "PIN/TAN";

// One row of the CSV, its texts already in cp1252 and each one storable as a field.
struct ImportedEntry
{
    std::size_t row = 0;                 // as a spreadsheet numbers it: the header is row 1
    ProblemUnit unit = ProblemUnit::Row; // what row counts: an entry in a file of nested records
    SecureString category;
    SecureString name;
    bool raw = false;                   // values and description from Kavelmark's own columns
    std::array<SecureString, 3> labels; // for a category the import creates, when raw
    std::array<SecureString, 3> values; // when raw
    SecureString description;           // when raw; otherwise the peers' notes
    SecureString username;              // when not raw: placed by the category's labels
    SecureString password;
    SecureString url;
    SecureString totp;                           // an otpauth:// URI, or empty
    std::string_view fallback = kImportCategory; // the category when the row names no group
};

struct ImportPlan
{
    std::vector<ImportedEntry, WipingAllocator<ImportedEntry>> entries;
    // One per refused row, or for the header; nothing may be imported when any.
    ImportProblems problems;
};

// Which columns of a CSV hold what (names compared without case). The defaults are the
// generic header of many managers and KeePassXC's, TOTP included.
struct CsvDialect
{
    std::string_view group = "Group";
    std::string_view title = "Title";
    std::string_view username = "Username";
    std::string_view password = "Password";
    std::string_view url = "URL";
    std::string_view notes = "Notes";
    std::string_view totp = "TOTP";
    std::string_view type;     // a column naming the row's kind ("login", "note")
    bool titleFromUrl = false; // no title column: the URL's host names the entry
    std::string_view fallback = kImportCategory;
};

// Reads a CSV (UTF-8, a header row naming the columns first) as the entries to import. A
// row is refused when a field it uses cannot be stored in a record: a character outside
// cp1252, the separator "_|_" or a trailing "_|".
ImportPlan PlanImport(std::string_view csv, const CsvDialect& dialect = {});

// A text of the peer's as a field: nothing, with a problem naming where (a problem whose kind
// is filled in here), when a record cannot store it.
std::optional<SecureString> StorableField(std::string_view utf8, const ImportProblem& where, ImportProblems& problems);

// Peers write a group as its path from their root group, "Root/Mail"; when every entry lies
// under one root and some below it, the root's name says nothing and is dropped. Entries
// without a group go to their fallback category.
void DropRootGroup(ImportPlan& plan);

struct ImportCount
{
    std::size_t entries = 0;
    std::size_t categories = 0;
};

// Appends the planned entries to the store, each after a category record of its category:
// an existing one is used with its labels, a missing one is appended first. False, with a
// problem naming the row, when a row's values do not fit its category's fields.
bool AddImported(PasswordStore& store, const ImportPlan& plan, ImportCount& count, ImportProblem& problem);

} // namespace kavelmark
