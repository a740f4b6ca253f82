/*
 * Reads and writes comma-separated text. ReadCsv walks the text once with a position and a line
 * counter, building each record field by field and noting the line it starts on. It stops at the
 * first malformed quote and reports the line to blame. AppendCsvRow is its counterpart: it quotes
 * only the fields that need it and can prefix formula-like cells. What it writes reads back
 * through ReadCsv to the same fields, apart from any prefix apostrophe.
 */
#include "interchange/Csv.h"

namespace kavelmark
{
namespace
{

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool NeedsQuotes(std::string_view field)
{
    if (field.find_first_of("\",\r\n") != std::string_view::npos)
    {
        return true;
    }
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    return !field.empty() && (isBlank(field.front()) || isBlank(field.back()));
}

} // namespace

std::string_view CsvErrorText(CsvError error)
{
    switch (error)
    {
    case CsvError::None:
        // None has no text; the return after the switch covers a value outside the enumerators.
        return "";
    case CsvError::UnclosedQuote:
        return "a quoted field is not closed";
    case CsvError::TextAfterQuote:
        return "text follows the closing quote of a field";
    case CsvError::StrayQuote:
        return "a quote inside a field that does not begin with one";
    }
    return "";
}

CsvReadResult ReadCsv(std::string_view text)
{
    CsvReadResult result;
    // The byte order mark is dropped before anything else, so it never becomes part of the first
    // header name and column lookups still match that name.
    if (text.starts_with("\xEF\xBB\xBF"))
    {
        text.remove_prefix(3);
    }
    std::size_t pos = 0;
    std::size_t line = 1;
    auto fail = [&](std::size_t errorLine, CsvError error)
    {
        result.code = error;
        result.errorLine = errorLine;
        return std::move(result);
    };
    // A lone CR counts as a line end too, so that line numbers match what an editor shows.
    auto countLineBreak = [&](std::size_t at)
    {
        // A CR followed by LF is counted at the LF only, so CRLF adds one line; a CR at the very
        // end, or before any other character, counts on its own.
        if (text[at] == '\n' || at + 1 == text.size() || text[at + 1] != '\n')
        {
            ++line;
        }
    };

    while (pos < text.size())
    {
        CsvRow row;
        // Recorded before the row is parsed, so a row whose quoted field spans several lines is
        // still reported at the line it starts on.
        result.firstLines.push_back(line);
        while (true)
        {
            SecureString field;
            if (pos < text.size() && text[pos] == '"')
            {
                const std::size_t openedOn = line;
                ++pos;
                while (true)
                {
                    if (pos == text.size())
                    {
                        return fail(openedOn, CsvError::UnclosedQuote);
                    }
                    const char c = text[pos];
                    if (c == '"')
                    {
                        if (pos + 1 < text.size() && text[pos + 1] == '"')
                        {
                            field.push_back('"');
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        break;
                    }
                    if (IsLineBreak(c))
                    {
                        countLineBreak(pos);
                    }
                    field.push_back(c);
                    ++pos;
                }
                // After the closing quote only a comma, a line break or the end may follow; "a"b
                // fails here rather than being read as ab.
                if (pos < text.size() && text[pos] != ',' && !IsLineBreak(text[pos]))
                {
                    return fail(line, CsvError::TextAfterQuote);
                }
            }
            else
            {
                while (pos < text.size() && text[pos] != ',' && !IsLineBreak(text[pos]))
                {
                    if (text[pos] == '"')
                    {
                        return fail(line, CsvError::StrayQuote);
                    }
                    field.push_back(text[pos]);
                    ++pos;
                }
            }
            row.push_back(std::move(field));
            if (pos < text.size() && text[pos] == ',')
            {
                ++pos;
                continue;
            }
            break;
        }
        if (pos < text.size())
        {
            ++line;
            // A CRLF is consumed as one break, and a lone CR or LF as one. This happens only while
            // text remains, so a final line end adds no empty record.
            pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

void AppendCsvRow(SecureString& out, std::span<const std::string_view> fields, CsvFormulas formulas)
{
    bool first = true;
    for (std::string_view field : fields)
    {
        if (!first)
        {
            out.push_back(',');
        }
        first = false;
        // Decided on the field's original first character, with the apostrophe written inside any
        // quotes. For example, -5,3 becomes "'-5,3" in quotes, while =A1 becomes '=A1 without
        // quotes.
        const bool defuse = formulas == CsvFormulas::Defused && !field.empty() &&
                            std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
        const bool quoted = NeedsQuotes(field);
        if (quoted)
        {
            out.push_back('"');
        }
        if (defuse)
        {
            out.push_back('\'');
        }
        for (char c : field)
        {
            if (quoted && c == '"')
            {
                out.push_back('"');
            }
            out.push_back(c);
        }
        if (quoted)
        {
            out.push_back('"');
        }
    }
    out.append("\r\n");
}

} // namespace kavelmark
