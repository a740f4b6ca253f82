/*
 * Renders import problems as English text for the tool's output, and supplies the location builder
 * that the German texts share. WhereText composes a location from up to three parts: the unit with
 * its number, an optional quoted name, and an optional place with its quoted name, worded by
 * whichever WhereWords table it gets. EnglishText puts a sentence for each problem kind around
 * that location, taking the CSV reader's own texts for CSV parse errors; EnglishTexts maps a list
 * in order, one text per problem.
 */
#include "interchange/Problem.h"

#include "interchange/Csv.h"

namespace kavelmark
{
namespace
{

// The English key word is empty, so a key place reads as ": " followed only by the quoted name.
constexpr WhereWords kEnglish = {"row", "line", "entry", "the column ", "the field ", "", "\"", "\""};

std::string Quoted(const std::string& text)
{
    return kavelmark::Quoted(text, kEnglish);
}

std::string Where(const ImportProblem& p)
{
    return WhereText(p, kEnglish);
}

std::string CsvText(const ImportProblem& p, CsvError error)
{
    return Where(p) + ": " + std::string(CsvErrorText(error));
}

} // namespace

std::string Quoted(const std::string& text, const WhereWords& words)
{
    return words.openQuote + text + words.closeQuote;
}

std::string WhereText(const ImportProblem& p, const WhereWords& words)
{
    // "row" and 5 give "row 5"; the number part is built as a std::string first so that it can be
    // appended to the plain C string.
    const auto numbered = [](const char* word, std::size_t number) { return word + (" " + std::to_string(number)); };
    std::string where;
    switch (p.unit)
    {
    case ProblemUnit::None:
        return where;
    case ProblemUnit::Row:
        where = numbered(words.row, p.number);
        if (p.line != 0 && p.line != p.number)
        {
            where += " (" + numbered(words.line, p.line) + ")";
        }
        break;
    case ProblemUnit::Entry:
        where = numbered(words.entry, p.number);
        break;
    case ProblemUnit::Line:
        // A Line unit returns at once, so any name or place on it is not shown.
        return numbered(words.line, p.number);
    }
    if (!p.name.empty())
    {
        where += " " + Quoted(p.name, words);
    }
    const char* place = nullptr;
    switch (p.place)
    {
    case ProblemPlace::None:
        break;
    case ProblemPlace::Column:
        place = words.column;
        break;
    case ProblemPlace::Field:
        place = words.field;
        break;
    case ProblemPlace::Key:
        place = words.key;
        break;
    }
    // For entry 3 named Mail with place Field and placeName Password this gives: entry 3 "Mail":
    // the field "Password".
    if (place)
    {
        where += ": " + (place + Quoted(p.placeName, words));
    }
    return where;
}

std::string EnglishText(const ImportProblem& p)
{
    switch (p.kind)
    {
    case ProblemKind::NotCp1252:
        return Where(p) + " holds a character that cp1252 cannot store";
    case ProblemKind::NotStorable:
        return Where(p) + " holds \"_|_\" or ends in \"_|\", which a record cannot hold";
    case ProblemKind::FieldCount:
        // Unlike the German text, no singular form is chosen for a count of one.
        return Where(p) + " has " + std::to_string(p.count) + " fields, the header " + std::to_string(p.total);
    case ProblemKind::UnknownType:
        return Where(p) + " is of a kind (type " + p.detail +
               ") that has no place here; only logins, notes and cards do";
    case ProblemKind::HiddenField:
        return Where(p) + ": the hidden field " + Quoted(p.detail) + " has no secret place here";
    case ProblemKind::ProtectedField:
        return Where(p) + ": the protected field " + Quoted(p.detail) + " has no secret place here";
    case ProblemKind::NoSecretField:
        return Where(p) + ": its category has no secret field, and a password is never stored in clear";
    case ProblemKind::NotARecord:
        return Where(p) + " cannot be stored as a record";
    case ProblemKind::TotpNotStorable:
        return Where(p) + ": its TOTP cannot be stored";
    case ProblemKind::CsvUnclosedQuote:
        return CsvText(p, CsvError::UnclosedQuote);
    case ProblemKind::CsvTextAfterQuote:
        return CsvText(p, CsvError::TextAfterQuote);
    case ProblemKind::CsvStrayQuote:
        return CsvText(p, CsvError::StrayQuote);
    case ProblemKind::NoCsv:
        return "no CSV on standard input after the password line";
    case ProblemKind::HeaderLacks:
        return "row 1 must name the columns, and it names no " + Quoted(p.detail);
    case ProblemKind::HeaderPartOwn:
        return "row 1 names only some of Kavelmark's own columns; give all seven or none";
    case ProblemKind::JsonBroken:
        // The detail is shown alone as the whole message.
        return p.detail;
    case ProblemKind::NotBitwarden:
        return "the JSON holds no \"items\"; it is no Bitwarden export";
    case ProblemKind::Encrypted:
        return "the export is encrypted; export from Bitwarden unencrypted (.json)";
    case ProblemKind::XmlNoMemory:
        return "no memory to read the XML";
    case ProblemKind::XmlDoctype:
        return "the XML has a DOCTYPE, which a KeePass export never has";
    case ProblemKind::XmlBroken:
        // The location here is the line of a Line unit, and detail carries the reason.
        return Where(p) + ": " + p.detail;
    case ProblemKind::WrongKind:
        return "the input is no " + p.detail + " file";
    case ProblemKind::XmlCannotCarry:
        return "entry " + std::to_string(p.number) + " (" + Quoted(p.name) +
               ") holds a control character that KeePass XML cannot carry; export it as csv";
    }
    return "";
}

std::vector<std::string> EnglishTexts(const ImportProblems& problems)
{
    std::vector<std::string> texts;
    for (const ImportProblem& problem : problems)
    {
        texts.push_back(EnglishText(problem));
    }
    return texts;
}

} // namespace kavelmark
