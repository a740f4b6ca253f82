/*
 * Turns the store into export text in one of three formats. Every path draws its entries through
 * ForEachEntry, which hands over each entry already described with its values placed. The CSV and
 * JSON paths report no failure. The KeePass XML path first collects and checks every entry,
 * grouping them by category, and only then writes, so a refused export appends nothing to out.
 */
#include "interchange/Export.h"

#include <array>
#include <random>
#include <string_view>
#include <vector>

#include "interchange/BitwardenJson.h"
#include "interchange/Columns.h"
#include "interchange/Csv.h"
#include "interchange/ExportedEntry.h"
#include "platform/Cp1252.h"

namespace kavelmark
{
namespace
{

std::size_t WriteCsv(const PasswordStore& store, CsvFormulas formulas, SecureString& out)
{
    std::size_t written = 0;
    // The header and each row follow the same 13 columns: the six peer columns, the three labels,
    // the three values and the description. An import can therefore take the last seven back
    // unchanged.
    std::vector<std::string_view> header = {kColumnGroup,    kColumnTitle, kColumnUsername,
                                            kColumnPassword, kColumnUrl,   kColumnNotes};
    header.insert(header.end(), kColumnLabels.begin(), kColumnLabels.end());
    header.insert(header.end(), kColumnValues.begin(), kColumnValues.end());
    header.push_back(kColumnDescription);
    AppendCsvRow(out, header, formulas);
    ForEachEntry(store,
                 [&](const ExportedEntry& e, std::size_t)
                 {
                     const std::array<std::string_view, 13> row = {
                         e.category,  e.name,      e.username,  e.password,  e.url,       e.notes,      e.labels[0],
                         e.labels[1], e.labels[2], e.values[0], e.values[1], e.values[2], e.description};
                     AppendCsvRow(out, row, formulas);
                     ++written;
                     // The visitor never stops the walk, so every entry is written and counted.
                     return true;
                 });
    return written;
}

// XML 1.0 has no form, not even a character reference, for the control characters other
// than tab, line feed and carriage return.
bool XmlCanCarry(std::string_view text)
{
    for (const char c : text)
    {
        // Bytes of UTF-8 sequences are 0x80 or above, so only single-byte control characters are
        // refused; tab, line feed and carriage return pass.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r')
        {
            return false;
        }
    }
    return true;
}

void AppendXmlText(SecureString& out, std::string_view text)
{
    for (const char c : text)
    {
        // Text here lands only in element content, where the apostrophe needs no escape.
        switch (c)
        {
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        case '"':
            out.append("&quot;");
            break;
        case '\r':
            // A reader turns a literal carriage return into a line feed.
            out.append("&#13;");
            break;
        default:
            out.push_back(c);
        }
    }
}

std::string NewUuid(std::mt19937_64& random)
{
    static constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Sixteen random bytes, each the low byte of a 64-bit draw. The two zero bytes round the
    // length up to a multiple of three for the three-bytes-to-four-characters loop.
    std::array<unsigned char, 18> bytes{}; // 16 bytes of UUID, two of padding
    for (std::size_t i = 0; i < 16; ++i)
    {
        bytes[i] = static_cast<unsigned char>(random());
    }
    std::string text;
    for (std::size_t i = 0; i < 18; i += 3)
    {
        const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
        {
            text.push_back(kBase64[(value >> shift) & 0x3F]);
        }
    }
    // The 18 bytes give 24 characters, but 16 bytes need only 22 plus "==". The low bits of the
    // 22nd character come from the zero padding byte, which matches standard base64 of the 16
    // bytes.
    text.resize(22);
    return text + "==";
}

void AppendXmlString(SecureString& out, std::string_view key, std::string_view value, bool secret)
{
    out.append("\t\t\t\t\t<String><Key>");
    AppendXmlText(out, key);
    // The password and otp values are marked ProtectInMemory for KeePass; all other strings are
    // written plain.
    out.append(secret ? "</Key><Value ProtectInMemory=\"True\">" : "</Key><Value>");
    AppendXmlText(out, value);
    out.append("</Value></String>\n");
}

bool WriteKeePassXml(const PasswordStore& store, SecureString& out, std::size_t& written, ImportProblem& problem)
{
    // Group the entries by category, the groups in the order their first entry comes.
    std::vector<SecureString, WipingAllocator<SecureString>> groups;
    std::vector<std::vector<ExportedEntry, WipingAllocator<ExportedEntry>>> entries;
    bool carried = ForEachEntry(
        store,
        [&](ExportedEntry e, std::size_t number)
        {
            // Checking these nine texts is enough. User name, password, URL and TOTP are copies of
            // values, and the notes are built only from the description, labels and values plus
            // "$", digits, ": " and line feeds.
            for (const SecureString* text : {&e.category, &e.name, &e.description, &e.labels[0], &e.labels[1],
                                             &e.labels[2], &e.values[0], &e.values[1], &e.values[2]})
            {
                if (!XmlCanCarry(*text))
                {
                    problem = OfKind(ProblemAt(ProblemUnit::Entry, number, std::string(std::string_view(e.name))),
                                     ProblemKind::XmlCannotCarry);
                    return false;
                }
            }
            std::size_t group = 0;
            // A linear search over the categories seen so far keeps groups in order of first
            // appearance, while entries keep store order within their group.
            while (group < groups.size() && groups[group] != e.category)
            {
                ++group;
            }
            if (group == groups.size())
            {
                groups.push_back(e.category);
                entries.emplace_back();
            }
            entries[group].push_back(std::move(e));
            return true;
        });
    if (!carried)
    {
        return false;
    }
    // Counted only once every entry has passed, so on failure the caller's entries count is left
    // unassigned.
    written = 0;
    for (const auto& group : entries)
    {
        written += group.size();
    }

    // A fresh seed on each call, so every export gets new UUIDs for its root group, its groups and
    // its entries.
    std::mt19937_64 random(std::random_device{}());
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<KeePassFile>\n"
               "\t<Meta>\n\t\t<Generator>Kavelmark</Generator>\n\t</Meta>\n"
               "\t<Root>\n\t\t<Group>\n\t\t\t<UUID>");
    out.append(NewUuid(random));
    out.append("</UUID>\n\t\t\t<Name>Kavelmark</Name>\n");
    for (std::size_t group = 0; group < groups.size(); ++group)
    {
        out.append("\t\t\t<Group>\n\t\t\t\t<UUID>");
        out.append(NewUuid(random));
        out.append("</UUID>\n\t\t\t\t<Name>");
        AppendXmlText(out, groups[group]);
        out.append("</Name>\n");
        for (const ExportedEntry& e : entries[group])
        {
            out.append("\t\t\t\t<Entry>\n\t\t\t\t\t<UUID>");
            out.append(NewUuid(random));
            out.append("</UUID>\n");
            AppendXmlString(out, "Title", e.name, false);
            AppendXmlString(out, "UserName", e.username, false);
            // A two-factor entry's secret is its TOTP, not a password.
            AppendXmlString(out, "Password", e.password == e.totp ? std::string_view() : e.password, true);
            AppendXmlString(out, "URL", e.url, false);
            AppendXmlString(out, "Notes", e.notes, false);
            if (!e.totp.empty())
            {
                AppendXmlString(out, "otp", e.totp, true);
            }
            out.append("\t\t\t\t</Entry>\n");
        }
        out.append("\t\t\t</Group>\n");
    }
    out.append("\t\t</Group>\n\t</Root>\n</KeePassFile>\n");
    return true;
}

} // namespace

bool ExportEntries(const PasswordStore& store, ExportFormat format, SecureString& out, std::size_t& entries,
                   ImportProblem& problem)
{
    if (format == ExportFormat::BitwardenJson)
    {
        entries = ExportBitwardenJson(store, out);
        return true;
    }
    // Both CSV formats land here; only the spreadsheet-safe one prefixes formula-like cells.
    if (format != ExportFormat::KeePassXml)
    {
        entries = WriteCsv(store, format == ExportFormat::Csv ? CsvFormulas::Kept : CsvFormulas::Defused, out);
        return true;
    }
    // Only this path can fail; the other paths leave problem untouched.
    return WriteKeePassXml(store, out, entries, problem);
}

} // namespace kavelmark
