/*
 * Turns a CSV export into an ImportPlan, then adds a plan's entries to the store. PlanImport reads
 * the text and finds the dialect's columns and Kavelmark's own in the header row. It converts each
 * later row into an ImportedEntry, collecting problems instead of stopping, so one pass reports
 * every bad cell. AddImported writes the entries in plan order, creating categories as needed and
 * placing peer fields by each category's labels. It stops at the first entry the store refuses.
 */
#include "interchange/Import.h"

#include <algorithm>
#include <optional>

#include "interchange/Columns.h"
#include "interchange/Csv.h"
#include "interchange/TotpPlace.h"
#include "platform/Cp1252.h"

namespace kavelmark
{
namespace
{

// The largest size_t, which no real column index reaches.
constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

bool SameName(std::string_view a, std::string_view b)
{
    // Only ASCII letters are folded, so header names match without case, but all other bytes must
    // match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (lower(a[i]) != lower(b[i]))
        {
            return false;
        }
    }
    return true;
}

std::size_t FindColumn(const CsvRow& header, std::string_view name)
{
    if (name.empty())
    {
        return kNoColumn; // the dialect has no such column
    }
    for (std::size_t i = 0; i < header.size(); ++i)
    {
        // When a name repeats in the header, the first matching column wins.
        if (SameName(header[i], name))
        {
            return i;
        }
    }
    return kNoColumn;
}

bool AllEmpty(const CsvRow& row)
{
    for (const SecureString& field : row)
    {
        if (!field.empty())
        {
            return false;
        }
    }
    return true;
}

ImportProblem RowProblem(std::size_t row, std::size_t line, std::string_view title)
{
    ImportProblem where = ProblemAt(ProblemUnit::Row, row, std::string(title));
    where.line = line;
    return where;
}

// The cell of a column as a field text, or nothing with a problem that names the column.
std::optional<SecureString> Field(const CsvRow& row, const CsvRow& header, std::size_t column,
                                  const ImportProblem& rowWhere, ImportProblems& problems)
{
    if (column == kNoColumn)
    {
        // A column the header lacks yields an empty field, not a problem.
        return SecureString();
    }
    return StorableField(
        row[column], InPlace(rowWhere, ProblemPlace::Column, std::string(std::string_view(header[column]))), problems);
}

ProblemKind CsvProblem(CsvError error)
{
    switch (error)
    {
    case CsvError::UnclosedQuote:
        return ProblemKind::CsvUnclosedQuote;
    case CsvError::TextAfterQuote:
        return ProblemKind::CsvTextAfterQuote;
    case CsvError::None:
    case CsvError::StrayQuote:
        break;
    }
    // None and StrayQuote both end here; PlanImport calls this only after an actual error.
    return ProblemKind::CsvStrayQuote;
}

// Where an entry that the store refused stands in its export.
ImportProblem EntryProblem(ProblemKind kind, const ImportedEntry& entry)
{
    return OfKind(ProblemAt(entry.unit, entry.row), kind);
}

// The host of a URL, "https://user@mail.example.org:8443/login" giving "mail.example.org".
std::string_view HostOf(std::string_view url)
{
    const std::size_t scheme = url.find("://");
    if (scheme != std::string_view::npos)
    {
        url.remove_prefix(scheme + 3);
    }
    url = url.substr(0, url.find_first_of("/?#"));
    const std::size_t at = url.rfind('@');
    if (at != std::string_view::npos)
    {
        url.remove_prefix(at + 1);
    }
    if (!url.starts_with('['))
    {
        url = url.substr(0, url.find(':'));
    }
    return url;
}

} // namespace

std::optional<SecureString> StorableField(std::string_view utf8, const ImportProblem& where, ImportProblems& problems)
{
    // Fields arrive as UTF-8 and are stored as CP1252, so a character with no CP1252 form refuses
    // the whole field.
    std::optional<std::string> bytes = Utf8ToCp1252(utf8);
    if (!bytes)
    {
        problems.push_back(OfKind(where, ProblemKind::NotCp1252));
        return std::nullopt;
    }
    SecureString field = ToSecure(*bytes);
    WipeString(*bytes);
    // This second check runs on the converted bytes, since those are what the store holds.
    if (!PasswordStore::IsStorableField(field))
    {
        problems.push_back(OfKind(where, ProblemKind::NotStorable));
        return std::nullopt;
    }
    return field;
}

void DropRootGroup(ImportPlan& plan)
{
    std::optional<SecureString> root;
    bool below = false;
    // The loop leaves below true only when every entry's first path part is the same and at least
    // one entry goes deeper. "Root/Mail" and "Root/Web" share "Root", but "A/x" and "B" differ, so
    // nothing is stripped.
    for (const ImportedEntry& entry : plan.entries)
    {
        const std::string_view group = entry.category;
        const std::string_view first = group.substr(0, group.find('/'));
        if (root && *root != first)
        {
            below = false;
            break;
        }
        root = ToSecure(first);
        below = below || first.size() < group.size();
    }
    for (ImportedEntry& entry : plan.entries)
    {
        if (below)
        {
            // Removes the root and its slash. An entry that is just the root, such as "Root",
            // loses all four characters and takes the fallback below.
            entry.category.erase(0, std::min(entry.category.size(), root->size() + 1));
        }
        if (entry.category.empty())
        {
            entry.category = ToSecure(entry.fallback);
        }
    }
}

ImportPlan PlanImport(std::string_view csv, const CsvDialect& dialect)
{
    ImportPlan plan;
    CsvReadResult table = ReadCsv(csv);
    if (table.code != CsvError::None)
    {
        // A malformed quote ends the plan with that one problem, because no row can be relied on
        // once quoting fails.
        plan.problems.push_back(OfKind(ProblemAt(ProblemUnit::Line, table.errorLine), CsvProblem(table.code)));
        return plan;
    }
    if (table.rows.empty())
    {
        plan.problems.push_back(OfKind({}, ProblemKind::NoCsv));
        return plan;
    }
    const CsvRow& header = table.rows.front();
    const std::size_t group = FindColumn(header, dialect.group);
    // With titleFromUrl, names come from the URL's host and no title column is sought.
    const std::size_t title = dialect.titleFromUrl ? kNoColumn : FindColumn(header, dialect.title);
    const std::size_t username = FindColumn(header, dialect.username);
    const std::size_t password = FindColumn(header, dialect.password);
    const std::size_t url = FindColumn(header, dialect.url);
    const std::size_t notes = FindColumn(header, dialect.notes);
    const std::size_t totp = FindColumn(header, dialect.totp);
    const std::size_t type = dialect.type.empty() ? kNoColumn : FindColumn(header, dialect.type);
    std::array<std::size_t, 3> labels{};
    std::array<std::size_t, 3> values{};
    std::size_t ownColumns = 0;
    for (std::size_t k = 0; k < 3; ++k)
    {
        labels[k] = FindColumn(header, kColumnLabels[k]);
        values[k] = FindColumn(header, kColumnValues[k]);
        // Counts Kavelmark's own columns that were found, up to seven together with the
        // description.
        ownColumns += (labels[k] != kNoColumn) + (values[k] != kNoColumn);
    }
    const std::size_t description = FindColumn(header, kColumnDescription);
    ownColumns += description != kNoColumn;
    if (dialect.titleFromUrl ? url == kNoColumn : title == kNoColumn)
    {
        plan.problems.push_back(
            OfKind({}, ProblemKind::HeaderLacks, std::string(dialect.titleFromUrl ? dialect.url : dialect.title)));
        return plan;
    }
    const bool raw =
        values[0] != kNoColumn && values[1] != kNoColumn && values[2] != kNoColumn && description != kNoColumn;
    // All seven or none: with any of them, the labels are there exactly when the values are.
    if (ownColumns != 0 && !(raw && labels[0] != kNoColumn && labels[1] != kNoColumn && labels[2] != kNoColumn))
    {
        plan.problems.push_back(OfKind({}, ProblemKind::HeaderPartOwn));
        return plan;
    }

    for (std::size_t i = 1; i < table.rows.size(); ++i)
    {
        const CsvRow& row = table.rows[i];
        // A blank line reads as one empty field, so it is skipped here instead of being reported
        // with a wrong field count; its record number is still used up.
        if (AllEmpty(row))
        {
            continue;
        }
        // Record numbers count the header as record 1, so the first data row is 2.
        const std::size_t rowNumber = i + 1;
        const std::size_t named = dialect.titleFromUrl ? url : title;
        // The title is read before the field-count check, so it is guarded by the row's size.
        const std::string_view rowTitle = row.size() > named ? std::string_view(row[named]) : "";
        const ImportProblem rowWhere =
            RowProblem(rowNumber, table.firstLines[i], dialect.titleFromUrl ? HostOf(rowTitle) : rowTitle);
        if (row.size() != header.size())
        {
            ImportProblem problem = OfKind(rowWhere, ProblemKind::FieldCount);
            problem.count = row.size();
            problem.total = header.size();
            plan.problems.push_back(std::move(problem));
            // A row with the wrong number of fields is reported with both counts and dropped
            // without reading any of its fields.
            continue;
        }
        // Every field is still converted, so each bad cell gets its own problem; the entry is kept
        // only if none was added.
        const std::size_t problemsBefore = plan.problems.size();
        auto field = [&](std::size_t column)
        {
            std::optional<SecureString> text = Field(row, header, column, rowWhere, plan.problems);
            return text ? std::move(*text) : SecureString();
        };
        ImportedEntry entry;
        entry.row = rowNumber;
        entry.raw = raw;
        entry.category = field(group);
        entry.fallback = dialect.fallback;
        // Compared byte for byte, so only a lower-case "note" selects the note category.
        if (type != kNoColumn && std::string_view(row[type]) == "note")
        {
            entry.fallback = kNoteCategory;
        }
        if (dialect.titleFromUrl)
        {
            // A problem with the host-derived name is reported against the row, not against a
            // column.
            entry.name = StorableField(HostOf(row[url]), rowWhere, plan.problems).value_or(SecureString());
        }
        else
        {
            entry.name = field(title);
        }
        if (raw)
        {
            for (std::size_t k = 0; k < 3; ++k)
            {
                entry.labels[k] = field(labels[k]);
                entry.values[k] = field(values[k]);
            }
            entry.description = field(description);
        }
        else
        {
            entry.username = field(username);
            entry.password = field(password);
            entry.url = field(url);
            entry.description = field(notes);
            // Peer fields stay apart here; AddImported places them once the category's labels are
            // known.
            entry.totp = TotpUriFor(field(totp), entry.name);
        }
        if (plan.problems.size() == problemsBefore)
        {
            plan.entries.push_back(std::move(entry));
        }
    }
    if (!raw)
    {
        // Raw plans skip this, so their categories, including empty ones, stay exactly as exported
        // and never take the fallback.
        DropRootGroup(plan);
    }
    return plan;
}

bool AddImported(PasswordStore& store, const ImportPlan& plan, ImportCount& count, ImportProblem& problem)
{
    for (const ImportedEntry& entry : plan.entries)
    {
        PasswordStore::Position category = store.FindCategory(entry.category);
        // An entry exported without a category record (all labels empty) comes back the same.
        const bool orphan = entry.raw && entry.labels[0].empty() && entry.labels[1].empty() && entry.labels[2].empty();
        // When no category is found, an orphan gets none created. count.categories grows only when
        // a record is created, and later entries with the same category name then find it.
        if (!category && !orphan)
        {
            if (entry.raw)
            {
                category = store.AddCategory(entry.category, entry.labels[0], entry.labels[1], entry.labels[2]);
            }
            else
            {
                // A two-factor group coming back gets the labels of our own.
                const auto& labels = entry.category == kTotpCategory ? kTotpLabels : kImportLabels;
                category = store.AddCategory(entry.category, labels[0], labels[1], labels[2]);
            }
            ++count.categories;
        }
        std::array<SecureString, 3> values = entry.values;
        SecureString description = entry.description;
        if (!entry.raw)
        {
            std::array<SecureString, 3> labels;
            for (int k = 1; k <= 3; ++k)
            {
                labels[k - 1] = store.GetCategoryLabel(category, k);
            }
            const FieldMapping mapping = MapLabels({labels[0], labels[1], labels[2]});
            // A password or TOTP needs a secret slot; without one the import stops instead of
            // writing the secret into the description.
            if ((!entry.password.empty() || !entry.totp.empty()) && mapping.password == 0)
            {
                problem = EntryProblem(ProblemKind::NoSecretField, entry);
                return false;
            }
            // What has no field of its own stays readable in the description.
            auto place = [&](int slot, std::string_view column, const SecureString& text)
            {
                if (slot != 0)
                {
                    values[slot - 1] = text;
                }
                else if (!text.empty())
                {
                    if (!description.empty())
                    {
                        description.push_back('\n');
                    }
                    description.append(column);
                    description.append(": ");
                    description.append(text);
                }
            };
            place(mapping.username, kColumnUsername, entry.username);
            // When the TOTP belongs in the secret value, it takes the password's slot and the
            // password itself is not placed.
            place(mapping.password, kColumnPassword,
                  PlaceTotp(entry) == TotpPlacement::InSecretValue ? entry.totp : entry.password);
            place(mapping.url, kColumnUrl, entry.url);
        }
        // A failure stops the loop. Nothing here removes the categories and entries added before
        // it, and count already includes them.
        if (!store.AddEntry(entry.category, entry.name, description, values[0], values[1], values[2]))
        {
            problem = EntryProblem(ProblemKind::NotARecord, entry);
            return false;
        }
        ++count.entries;
        // The TOTP entry is added after its main entry, and only when PlaceTotp chooses a separate
        // entry.
        if (PlaceTotp(entry) == TotpPlacement::OwnEntry && !AddTotpEntry(store, entry, count))
        {
            problem = EntryProblem(ProblemKind::TotpNotStorable, entry);
            return false;
        }
    }
    return true;
}

} // namespace kavelmark
