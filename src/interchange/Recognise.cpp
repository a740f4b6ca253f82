/*
 * Tells an export's kind from its first non-blank character and, for CSV, from the column names in
 * its header row, then hands the text to the matching planner: KeePass XML, Bitwarden JSON, or the
 * CSV reader with the column dialect that DialectOf picks. A caller that names one kind of file
 * gets a refusal instead of a plan when the content is of another kind.
 */
#include "interchange/Recognise.h"

#include <algorithm>
#include <string>

#include "interchange/BitwardenJson.h"
#include "interchange/Csv.h"
#include "interchange/KeePassXml.h"

namespace kavelmark
{
namespace
{

// Lowers only the ASCII letters A to Z, byte by byte, so the result does not depend on the locale
// and cp1252 or UTF-8 bytes pass through unchanged.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// The dialect a CSV's header row names.
SourceFormat CsvDialectOf(std::string_view csv)
{
    // Only the text up to the first line break is parsed; when there is none, npos makes substr
    // take the whole text.
    const std::size_t end = csv.find_first_of("\r\n");
    const CsvReadResult header = ReadCsv(csv.substr(0, end));
    std::vector<std::string> names;
    if (!header.rows.empty())
    {
        for (const SecureString& name : header.rows.front())
        {
            names.push_back(Lower(name));
        }
    }
    auto has = [&](std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    // The checks run in order and the first match wins. Firefox's header also has url, username
    // and password, so httprealm is tested before the Chromium shape. Chromium is told apart from
    // KeePassXC and other CSV by having no title column: "name,url,username,password,note" gives
    // ChromiumCsv.
    if (has("kavelmark value 1"))
    {
        return SourceFormat::KavelmarkCsv;
    }
    if (has("login_password") && has("name"))
    {
        return SourceFormat::BitwardenCsv;
    }
    if (has("httprealm") && has("url") && has("password"))
    {
        return SourceFormat::FirefoxCsv;
    }
    if (!has("title") && has("name") && has("url") && has("username") && has("password"))
    {
        return SourceFormat::ChromiumCsv;
    }
    if (has("group") && has("title") && has("totp"))
    {
        return SourceFormat::KeePassXcCsv;
    }
    return SourceFormat::OtherCsv;
}

CsvDialect DialectOf(SourceFormat format)
{
    // Bitwarden, Firefox and Chromium get their own column names; every other format keeps
    // CsvDialect's defaults.
    CsvDialect dialect;
    if (format == SourceFormat::BitwardenCsv)
    {
        dialect.group = "folder";
        dialect.title = "name";
        dialect.username = "login_username";
        dialect.password = "login_password";
        dialect.url = "login_uri";
        dialect.notes = "notes";
        dialect.totp = "login_totp";
        dialect.type = "type";
        dialect.fallback = kWebCategory;
    }
    else if (format == SourceFormat::FirefoxCsv || format == SourceFormat::ChromiumCsv)
    {
        const bool firefox = format == SourceFormat::FirefoxCsv;
        dialect.group = {};
        dialect.title = firefox ? std::string_view() : "name";
        dialect.titleFromUrl = firefox;
        dialect.username = "username";
        dialect.password = "password";
        dialect.url = "url";
        dialect.notes = firefox ? std::string_view() : "note";
        dialect.totp = {};
        dialect.fallback = kWebCategory;
    }
    return dialect;
}

} // namespace

RecognisedImport ReadExport(std::string_view text, FormatChoice choice)
{
    // The byte order mark and leading blanks are skipped only to find the lead character; an empty
    // or all-blank text counts as CSV.
    std::string_view start = text;
    if (start.starts_with("\xEF\xBB\xBF"))
    {
        start.remove_prefix(3);
    }
    const std::size_t first = start.find_first_not_of(" \t\r\n");
    const char lead = first == std::string_view::npos ? '\0' : start[first];
    SourceFormat format = SourceFormat::OtherCsv;
    if (lead == '<')
    {
        format = SourceFormat::KeePassXml;
    }
    else if (lead == '{')
    {
        format = SourceFormat::BitwardenJson;
    }
    else
    {
        format = CsvDialectOf(text);
    }
    const bool isCsv = format != SourceFormat::KeePassXml && format != SourceFormat::BitwardenJson;
    if ((choice == FormatChoice::Csv && !isCsv) ||
        (choice == FormatChoice::KeePassXml && format != SourceFormat::KeePassXml) ||
        (choice == FormatChoice::BitwardenJson && format != SourceFormat::BitwardenJson))
    {
        // Indexed in FormatChoice's order. A mismatch gives no format and a plan with no entries,
        // only a WrongKind problem carrying the name of the kind that was asked for.
        static constexpr std::string_view kNames[] = {"", "CSV", "KeePass XML", "Bitwarden JSON"};
        return {std::nullopt,
                ImportPlan{{}, {OfKind({}, ProblemKind::WrongKind, std::string(kNames[static_cast<int>(choice)]))}}};
    }
    switch (format)
    {
    case SourceFormat::KeePassXml:
        // The XML and JSON planners get the text without its byte order mark; the CSV path gets
        // the text as given.
        return {format, PlanKeePassXmlImport(start)};
    case SourceFormat::BitwardenJson:
        return {format, PlanBitwardenJsonImport(start)};
    default:
        return {format, PlanImport(text, DialectOf(format))};
    }
}

} // namespace kavelmark
