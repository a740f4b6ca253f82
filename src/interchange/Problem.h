#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kavelmark
{

// Why an import refuses a row or the whole file, or why an export cannot be written: kept as
// data, so that the tool can say it in English and the program in German.
enum class ProblemKind
{
    NotCp1252,       // a field holds a character outside cp1252
    NotStorable,     // a field holds the record separator
    FieldCount,      // a CSV row has count fields, the header total
    UnknownType,     // a Bitwarden item of type detail
    HiddenField,     // a hidden Bitwarden field named detail
    ProtectedField,  // a protected KeePass field named detail
    NoSecretField,   // the entry's category has nowhere to keep its password
    NotARecord,      // the entry does not fit a record
    TotpNotStorable, // the entry's TOTP does not fit its own entry
    CsvUnclosedQuote,
    CsvTextAfterQuote,
    CsvStrayQuote,
    NoCsv,
    HeaderLacks, // the header names no column detail
    HeaderPartOwn,
    JsonBroken, // detail: the parser's own words
    NotBitwarden,
    Encrypted,
    XmlNoMemory,
    XmlDoctype,
    XmlBroken, // detail: the parser's own words
    WrongKind, // detail: the format the user asked for
    XmlCannotCarry,
};

enum class ProblemUnit
{
    None, // the file as a whole
    Row,
    Entry,
    Line, // a line of the text, as an editor counts it
};

// What inside the row or entry: a CSV column, a KeePass field or a Bitwarden JSON key.
enum class ProblemPlace
{
    None,
    Column,
    Field,
    Key,
};

struct ImportProblem
{
    ProblemKind kind = ProblemKind::NotARecord;
    ProblemUnit unit = ProblemUnit::None;
    std::size_t number = 0; // of the row, entry or line
    std::size_t line = 0;   // a CSV row's first line, when it is not the row's number
    std::string name;       // the entry's title, when it has one
    ProblemPlace place = ProblemPlace::None;
    std::string placeName;
    std::string detail;
    std::size_t count = 0;
    std::size_t total = 0;
};

using ImportProblems = std::vector<ImportProblem>;

// Where a problem lies, its kind still to be said.
inline ImportProblem ProblemAt(ProblemUnit unit, std::size_t number, std::string name = {})
{
    ImportProblem where;
    where.unit = unit;
    where.number = number;
    where.name = std::move(name);
    return where;
}

inline ImportProblem InPlace(ImportProblem where, ProblemPlace place, std::string placeName)
{
    where.place = place;
    where.placeName = std::move(placeName);
    return where;
}

inline ImportProblem OfKind(ImportProblem where, ProblemKind kind, std::string detail = {})
{
    where.kind = kind;
    where.detail = std::move(detail);
    return where;
}

// The words that say where a problem lies, in one language.
struct WhereWords
{
    const char* row;
    const char* line; // of the text, as an editor counts it
    const char* entry;
    const char* column; // each before its name, in quotes
    const char* field;
    const char* key;
    const char* openQuote;
    const char* closeQuote;
};

std::string Quoted(const std::string& text, const WhereWords& words);
// Where a problem lies, its kind still to be said: 'row 5 (line 7) "Bank": the column "Notes"'.
std::string WhereText(const ImportProblem& problem, const WhereWords& words);

// The tool's English line; the program's German one is GermanText in InterchangeTexts.h.
std::string EnglishText(const ImportProblem& problem);
std::vector<std::string> EnglishTexts(const ImportProblems& problems);

} // namespace kavelmark
