/*
 * Keeps the password file as one list of record texts, each a marker ("_C_" for a category, "_E_"
 * for an entry) followed by its fields, with the separator "_|_" after the marker and after every
 * field. The building methods check each field with IsStorableField, join the fields in
 * BuildRecord and then append the record or swap it into place. Readers cut fields out either as
 * copies through RecordField or as views into the record through ViewFields. Every change to the
 * list also adjusts textLength_, so it stays the sum of all record sizes. Display texts replace
 * "$1" to "$3" with an entry's values and mask each value whose category label ends in "(*)".
 */
#include "store/PasswordStore.h"

#include <initializer_list>
#include <utility>

#include "store/BuiltInCategories.h"
#include "store/DelimitedString.h"

namespace kavelmark
{
namespace
{

constexpr std::string_view kSeparator = "_|_";
constexpr std::string_view kCategoryMarker = "_C_";
constexpr std::string_view kEntryMarker = "_E_";

// A prefix test; an empty record counts as neither kind.
bool HasMarker(std::string_view record, std::string_view marker)
{
    return !record.empty() && record.substr(0, marker.size()) == marker;
}

// Each field is followed by a separator, the last one included. Example: marker "_C_" with the
// fields "Web", "User", "Pass" and "URL" gives 3 + 3 + (3+3) + (4+3) + (4+3) + (3+3) = 32 bytes,
// "_C__|_Web_|_User_|_Pass_|_URL_|_".
SecureString BuildRecord(std::string_view marker, std::initializer_list<std::string_view> fields)
{
    SecureString record;
    std::size_t size = marker.size() + kSeparator.size();
    for (const std::string_view field : fields)
    {
        size += field.size() + kSeparator.size();
    }
    // One allocation, so no partial copy of the record is left behind in freed memory.
    record.reserve(size);
    record.append(marker);
    record.append(kSeparator);
    for (const std::string_view field : fields)
    {
        record.append(field);
        record.append(kSeparator);
    }
    return record;
}

// Fails at the first field that IsStorableField refuses, so a record is built only when each of
// its fields can be cut out again unchanged.
bool AllStorable(std::initializer_list<std::string_view> fields)
{
    for (const std::string_view field : fields)
    {
        if (!PasswordStore::IsStorableField(field))
        {
            return false;
        }
    }
    return true;
}

// Field n is the text between the n-th separator and the next one. The first separator follows the
// marker, so n = 1 is the first field.
SecureString RecordField(const SecureString& record, int n)
{
    return DelimitedString(std::string_view(record)).RightOfNth(kSeparator, n, 0).LeftOfNth(kSeparator, 1, 0).Text();
}

// The first separator at or after `from`. A loop of its own: records are short, and a
// library search costs more in calls than the scan.
std::size_t FindSeparator(std::string_view record, std::size_t from)
{
    // The bound keeps record[i + 2] inside the text. The three compares assume the separator is
    // exactly three characters long.
    for (std::size_t i = from; i + kSeparator.size() <= record.size(); ++i)
    {
        if (record[i] == kSeparator[0] && record[i + 1] == kSeparator[1] && record[i + 2] == kSeparator[2])
        {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace

PasswordStore::PasswordStore()
{
    // Built-in categories are appended in table order through AddCategory.
    for (const BuiltInCategory& row : BuiltInCategoryTable)
    {
        AddCategory(row.name, row.label1, row.label2, row.label3);
    }
}

// std::exchange leaves the source reporting a text length of 0, in step with its records being
// taken.
PasswordStore::PasswordStore(PasswordStore&& other) noexcept
    : records_(std::move(other.records_)), textLength_(std::exchange(other.textLength_, 0))
{
}

PasswordStore& PasswordStore::operator=(PasswordStore&& other) noexcept
{
    if (this != &other)
    {
        records_ = std::move(other.records_);
        // The explicit clear makes the source empty whatever the list's move assignment leaves in
        // it.
        other.records_.clear();
        textLength_ = std::exchange(other.textLength_, 0);
    }
    return *this;
}

PasswordStore::Position PasswordStore::GetHeadPosition() const
{
    // An empty list yields the null position, not an iterator to end, so callers test a position
    // only through its bool.
    return records_.empty() ? Position() : Position(records_.begin());
}

PasswordStore::Position PasswordStore::GetNextPosition(Position position) const
{
    if (!position)
    {
        return {};
    }
    auto next = std::next(position.it_);
    // The tail has no successor: stepping onto end() gives the null position, which ends a walk of
    // the form "for (pos = head; pos; pos = next)".
    return next == records_.end() ? Position() : Position(next);
}

const SecureString& PasswordStore::GetAt(Position position) const
{
    // A null position reads as this shared empty string, which lives until the program ends, so
    // the returned reference never dangles.
    static const SecureString kNone;
    return position ? *position.it_ : kNone;
}

std::size_t PasswordStore::GetCount() const
{
    return records_.size();
}

std::uint64_t PasswordStore::TextLength() const
{
    return textLength_;
}

PasswordStore::Position PasswordStore::AddTail(std::string_view text)
{
    // Appends the text unchecked: no marker is added and IsStorableField is not applied.
    records_.emplace_back(text.data(), text.size());
    textLength_ += text.size();
    return Position(std::prev(records_.end()));
}

void PasswordStore::RemoveAt(Position position)
{
    if (position)
    {
        // The size is subtracted before erase, because erase invalidates the iterator. Positions
        // of other records stay valid in a std::list.
        textLength_ -= position.it_->size();
        records_.erase(position.it_);
    }
}

void PasswordStore::RemoveAll()
{
    records_.clear();
    textLength_ = 0;
}

void PasswordStore::TakeAll(PasswordStore& other)
{
    // splice relinks other's nodes, so their texts are not copied, and positions taken in other
    // now walk this store.
    records_.splice(records_.end(), other.records_);
    textLength_ += other.textLength_;
    other.textLength_ = 0;
}

void PasswordStore::AddMissingBuiltInCategories()
{
    for (const BuiltInCategory& row : BuiltInCategoryTable)
    {
        // Categories are matched by name only: one of that name with other labels counts as
        // present. Missing ones are appended at the tail.
        if (!FindCategory(row.name))
        {
            AddCategory(row.name, row.label1, row.label2, row.label3);
        }
    }
}

bool PasswordStore::IsCategoryRecord(std::string_view record)
{
    return HasMarker(record, kCategoryMarker);
}

bool PasswordStore::IsEntryRecord(std::string_view record)
{
    return HasMarker(record, kEntryMarker);
}

bool PasswordStore::IsSecretLabel(std::string_view label)
{
    // A label ending in "(*)", such as "Password(*)", marks the matching entry value as secret,
    // and ExpandPlaceholders masks it.
    return label.ends_with("(*)");
}

bool PasswordStore::IsStorableField(std::string_view field)
{
    // Example: the field "ab_|" would be stored as "ab_|_|_", whose first separator starts right
    // after "ab", so the field would read back as "ab".
    return field.find(kSeparator) == std::string_view::npos && !field.ends_with(kSeparator.substr(0, 2));
}

PasswordStore::Position PasswordStore::AddCategory(std::string_view name, std::string_view label1,
                                                   std::string_view label2, std::string_view label3)
{
    const auto fields = {name, label1, label2, label3};
    if (!AllStorable(fields))
    {
        return {};
    }
    records_.push_back(BuildRecord(kCategoryMarker, fields));
    // textLength_ grows by the whole record, marker and separators included, which is the size
    // RemoveAt later subtracts.
    textLength_ += records_.back().size();
    return Position(std::prev(records_.end()));
}

PasswordStore::Position PasswordStore::FindCategory(std::string_view name, Position start) const
{
    // start itself is tested, so to find a later category of the same name the caller passes the
    // position after the last hit.
    for (Position pos = start ? start : GetHeadPosition(); pos; pos = GetNextPosition(pos))
    {
        const SecureString& record = *pos.it_;
        if (!HasMarker(record, kCategoryMarker))
        {
            continue;
        }
        // A view, not a copy: a lookup scans every category record.
        std::string_view categoryName;
        // Only the first field, the name, is cut out.
        ViewFields(record, std::span<std::string_view>(&categoryName, 1));
        if (categoryName == name)
        {
            return pos;
        }
    }
    return {};
}

SecureString PasswordStore::GetCategoryLabel(Position category, int n) const
{
    if (!category || n < 1 || n > 3)
    {
        return {};
    }
    // Field 1 of a category is its name, so label n is field n + 1. An n outside 1..3 or a null
    // position gives an empty text.
    return RecordField(*category.it_, n + 1);
}

PasswordStore::Position PasswordStore::AddEntry(std::string_view category, std::string_view name,
                                                std::string_view description, std::string_view value1,
                                                std::string_view value2, std::string_view value3)
{
    // The category is stored by name; no check is made that a category record of that name exists.
    const auto fields = {category, name, description, value1, value2, value3};
    if (!AllStorable(fields))
    {
        return {};
    }
    records_.push_back(BuildRecord(kEntryMarker, fields));
    textLength_ += records_.back().size();
    return Position(std::prev(records_.end()));
}

bool PasswordStore::ReplaceEntry(Position position, std::string_view category, std::string_view name,
                                 std::string_view description, std::string_view value1, std::string_view value2,
                                 std::string_view value3)
{
    const auto fields = {category, name, description, value1, value2, value3};
    if (!position || !AllStorable(fields))
    {
        return false;
    }
    SecureString record = BuildRecord(kEntryMarker, fields);
    // Wipe first: a shorter new text would leave the old tail in the reused buffer.
    textLength_ = textLength_ - position.it_->size() + record.size();
    WipeString(*position.it_);
    // The swap puts the new text into the same node, so the position stays valid. The wiped old
    // buffer moves to record and is freed when record leaves scope.
    position.it_->swap(record);
    return true;
}

PasswordStore::Position PasswordStore::FindNextEntry(Position position) const
{
    // A null position starts the search at the head; any other position starts it after that
    // record, so the given record is never returned again.
    for (Position pos = position ? GetNextPosition(position) : GetHeadPosition(); pos; pos = GetNextPosition(pos))
    {
        if (HasMarker(*pos.it_, kEntryMarker))
        {
            return pos;
        }
    }
    return {};
}

PasswordStore::Position PasswordStore::FindEntry(std::string_view category, std::string_view name,
                                                 std::size_t occurrence) const
{
    for (Position pos = FindNextEntry({}); pos; pos = FindNextEntry(pos))
    {
        // Views, not copies: a lookup scans every entry record.
        std::array<std::string_view, 2> fields;
        ViewFields(*pos.it_, fields);
        // occurrence counts down only on matches, because && stops before it otherwise. Example
        // with occurrence 1: the first match turns 1 into 0 and fails, and the second match tests
        // 0 and is returned.
        if (fields[0] == category && fields[1] == name && occurrence-- == 0)
        {
            return pos;
        }
    }
    return {};
}

SecureString PasswordStore::GetEntryField(Position entry, int n) const
{
    if (!entry || n < 1 || n > 6)
    {
        return {};
    }
    // Fields 1 to 6 are the category, name, description and three values. An n outside 1..6 or a
    // null position gives an empty text.
    return RecordField(*entry.it_, n);
}

SecureString PasswordStore::GetEntryCategory(Position entry) const
{
    return GetEntryField(entry, 1);
}

SecureString PasswordStore::GetEntryName(Position entry) const
{
    return GetEntryField(entry, 2);
}

SecureString PasswordStore::GetEntryDescription(Position entry) const
{
    return GetEntryField(entry, 3);
}

SecureString PasswordStore::GetEntryValue(Position entry, int k) const
{
    if (k < 1 || k > 3)
    {
        return {};
    }
    // The values follow the three leading fields, so k = 2 reads field 5.
    return GetEntryField(entry, k + 3);
}

PasswordStore::Position PasswordStore::FindEntryByDisplayName(std::string_view displayText, Position start) const
{
    for (Position pos = start ? start : GetHeadPosition(); pos; pos = GetNextPosition(pos))
    {
        // The name is expanded before the compare. Each entry looked at costs a copy of its name
        // and a category search, because the two-argument ExpandDisplayText looks the category up
        // again. start itself is tested.
        if (HasMarker(*pos.it_, kEntryMarker) &&
            std::string_view(ExpandDisplayText(pos, GetEntryName(pos))) == displayText)
        {
            return pos;
        }
    }
    return {};
}

SecureString PasswordStore::ExpandDisplayText(Position entry, std::string_view text) const
{
    return ExpandDisplayText(entry, text, FindCategory(GetEntryCategory(entry)));
}

SecureString PasswordStore::ExpandDisplayText(Position entry, std::string_view text, Position category) const
{
    // Without a '$' no placeholder can occur, so the text is returned as a copy and no record is
    // cut.
    if (text.find('$') == std::string_view::npos)
    {
        return SecureString(text);
    }
    std::array<std::string_view, 6> fields;
    ViewFields(GetAt(entry), fields);
    std::array<std::string_view, 4> labels;
    // labels[0] is the category name, so labels 1 to 3 tell which values are secret. A null
    // category reads as an empty record: every label is empty and nothing is masked.
    ViewFields(GetAt(category), labels);
    SecureString expanded;
    SecureString scratch;
    // The result is copied into a SecureString before expanded and scratch go out of scope,
    // because the returned view may point into expanded.
    return SecureString(ExpandPlaceholders(
        text, {fields[3], fields[4], fields[5]},
        {IsSecretLabel(labels[1]), IsSecretLabel(labels[2]), IsSecretLabel(labels[3])}, expanded, scratch));
}

void PasswordStore::ViewFields(std::string_view record, std::span<std::string_view> fields)
{
    // Field n runs from behind the n-th separator to the next one; without that next one it
    // is empty, as in field access through DelimitedString.
    std::size_t separator = FindSeparator(record, 0);
    for (std::string_view& field : fields)
    {
        // Once a separator is missing, start and separator stay npos, so this field and all later
        // ones are empty.
        const std::size_t start = separator == std::string_view::npos ? separator : separator + kSeparator.size();
        separator = start == std::string_view::npos ? start : FindSeparator(record, start);
        field = separator == std::string_view::npos ? std::string_view() : record.substr(start, separator - start);
    }
}

std::string_view PasswordStore::ExpandPlaceholders(std::string_view text, const std::array<std::string_view, 3>& values,
                                                   const std::array<bool, 3>& secret, SecureString& expanded,
                                                   SecureString& scratch)
{
    static constexpr std::string_view kPlaceholders[] = {"$1", "$2", "$3"};
    // A secret value is replaced by as many asterisks as its placeholder's number, not by its own
    // length, so a secret value 2 always shows as "**".
    static constexpr std::string_view kMasks[] = {"*", "**", "***"};
    std::string_view current = text;
    for (std::size_t k = 0; k < 3; ++k)
    {
        const std::string_view placeholder = kPlaceholders[k];
        // A placeholder missing from the text leaves the buffers untouched; if none occurs at all,
        // text itself is returned.
        std::size_t found = current.find(placeholder);
        if (found == std::string_view::npos)
        {
            continue;
        }
        // Example: text "$1 ($2)" with the values "me" and "pw", where only value 2 is secret.
        // Step 1 gives "me ($2)" and step 2 gives "me (**)".
        const std::string_view replacement = secret[k] ? kMasks[k] : values[k];
        // Every non-overlapping occurrence, left to right, in the text of the step before: what
        // this step inserts is looked at by the later steps only.
        scratch.clear();
        std::size_t done = 0;
        for (; found != std::string_view::npos; found = current.find(placeholder, done))
        {
            scratch.append(current.substr(done, found - done));
            scratch.append(replacement);
            done = found + placeholder.size();
        }
        scratch.append(current.substr(done));
        // The swap makes expanded the new current text and hands its old block to scratch for the
        // next step. scratch is cleared at each step, so it must never hold what current views.
        expanded.swap(scratch);
        current = expanded;
    }
    return current;
}

} // namespace kavelmark
