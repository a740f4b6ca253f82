/*
 * Reads a KeePass 2 XML export into an ImportPlan through expat's streaming callbacks. Reader
 * holds all parse state: the stack of open element names, the stack of open groups with name and
 * UUID, the recycle bin's UUID from Meta, a depth counter that mutes everything inside entry
 * histories, and the String fields collected for the current entry. Character data gathers in text
 * and is taken when its element ends; at each entry's end FinishEntry builds one ImportedEntry
 * from the fields and the group path, keeping it only when it raised no problem.
 * PlanKeePassXmlImport wires the callbacks, refuses a DOCTYPE or malformed XML outright, and drops
 * a shared root group.
 */
#include "interchange/KeePassXml.h"

#include <expat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "interchange/TotpPlace.h"

namespace kavelmark
{
namespace
{

// One open Group element; its Name and UUID arrive as child elements after it opens and are filled
// in when they end.
struct Group
{
    std::string name;
    std::string uuid;
};

// One String pair of an entry, filled as its Key and Value end and moved into fields when the
// String closes.
struct Field
{
    SecureString key;
    SecureString value;
    // Set from a ProtectInMemory="True" attribute on the Value.
    bool protectedValue = false;
};

struct Reader
{
    XML_Parser parser = nullptr;
    ImportPlan plan;
    // Names of all open elements, innermost last; Parent reads the one enclosing the current
    // element.
    std::vector<std::string> elements;
    std::vector<Group> groups;
    std::string recycleBin;
    // Depth of nested History elements; while nonzero, Start and End only track element names and
    // this depth.
    int history = 0;
    bool inEntry = false;
    // Counts every finished entry, recycled ones included, so problem numbers follow the entries'
    // order in the file.
    std::size_t entries = 0;
    std::vector<Field, WipingAllocator<Field>> fields;
    Field field;
    // Character data since the last tag; expat may deliver it in several pieces, which OnText
    // joins.
    SecureString text;
    bool doctype = false;

    std::string_view Parent() const
    {
        return elements.size() >= 2 ? std::string_view(elements[elements.size() - 2]) : std::string_view();
    }
    void Start(std::string_view name, const XML_Char** attributes);
    void End(std::string_view name);
    void FinishEntry();
};

void Reader::Start(std::string_view name, const XML_Char** attributes)
{
    elements.emplace_back(name);
    // Clearing at every start tag discards whitespace between elements, so text holds only a leaf
    // element's content when that element ends.
    text.clear();
    if (name == "History")
    {
        // Counted before the check below, so the History start tag itself is already muted.
        ++history;
    }
    if (history > 0)
    {
        return;
    }
    // A Group inside an entry opens no group path.
    if (name == "Group" && !inEntry)
    {
        groups.emplace_back();
    }
    else if (name == "Entry")
    {
        inEntry = true;
        // Drops the fields of the previous entry, so one entry's fields never mix into the next.
        fields.clear();
    }
    else if (name == "Value" && inEntry && Parent() == "String")
    {
        field.protectedValue = false;
        for (const XML_Char** a = attributes; *a != nullptr; a += 2)
        {
            // The attribute list alternates names and values and ends with a null; any
            // ProtectInMemory="True" marks the value protected.
            field.protectedValue = field.protectedValue ||
                                   (std::string_view(a[0]) == "ProtectInMemory" && std::string_view(a[1]) == "True");
        }
    }
}

void Reader::End(std::string_view name)
{
    // Read before the element is popped at the end, so it names the element enclosing the one that
    // ends.
    const std::string_view parent = Parent();
    if (history == 0)
    {
        if (name == "RecycleBinUUID" && parent == "Meta")
        {
            recycleBin = std::string(std::string_view(text));
        }
        else if (!inEntry && !groups.empty() && parent == "Group" && name == "Name")
        {
            groups.back().name = std::string(std::string_view(text));
        }
        else if (!inEntry && !groups.empty() && parent == "Group" && name == "UUID")
        {
            groups.back().uuid = std::string(std::string_view(text));
        }
        else if (inEntry && parent == "String" && name == "Key")
        {
            field.key = text;
        }
        else if (inEntry && parent == "String" && name == "Value")
        {
            field.value = text;
        }
        else if (inEntry && name == "String")
        {
            // The finished pair is moved into the entry's list and field reset, so a String
            // lacking a Key or Value gets empty ones rather than the previous pair's.
            fields.push_back(std::move(field));
            field = Field();
        }
        else if (name == "Entry")
        {
            FinishEntry();
            inEntry = false;
        }
        else if (name == "Group" && !groups.empty())
        {
            groups.pop_back();
        }
    }
    // The depth falls only after the check above, so the closing History tag is still muted.
    if (name == "History")
    {
        --history;
    }
    text.clear();
    elements.pop_back();
}

void Reader::FinishEntry()
{
    ++entries;
    SecureString category;
    for (const Group& group : groups)
    {
        // An entry under the recycle bin, at any depth, is dropped without a problem; this works
        // only when Meta's RecycleBinUUID has ended before the entry, and an empty bin UUID never
        // matches.
        if (!recycleBin.empty() && group.uuid == recycleBin)
        {
            return;
        }
        // Joins the group names into a path: groups Root and Mail give "Root/Mail"; the slash is
        // skipped only before the first group, so an unnamed outer group gives "/Mail".
        if (!category.empty() || &group != &groups.front())
        {
            category.push_back('/');
        }
        category.append(group.name);
    }
    SecureString title;
    // Read before the other fields so every problem of this entry names it; a repeated Title
    // yields the last one.
    for (const Field& f : fields)
    {
        if (f.key == "Title")
        {
            title = f.value;
        }
    }
    const ImportProblem where = ProblemAt(ProblemUnit::Entry, entries, std::string(std::string_view(title)));
    // Noted so that, after all fields are converted, it shows whether this entry added any
    // problem.
    const std::size_t problemsBefore = plan.problems.size();
    // A failed conversion records its problem under the field's key and yields an empty text, so
    // the entry is still built but later dropped.
    auto storable = [&](std::string_view utf8, std::string_view key)
    {
        return StorableField(utf8, InPlace(where, ProblemPlace::Field, std::string(key)), plan.problems)
            .value_or(SecureString());
    };
    ImportedEntry entry;
    entry.unit = ProblemUnit::Entry;
    entry.row = entries;
    entry.category = storable(category, "Group");
    SecureString notes;
    SecureString extra;
    SecureString totp;
    for (const Field& f : fields)
    {
        const std::string_view key = f.key;
        if (key == "Title")
        {
            entry.name = storable(f.value, key);
        }
        else if (key == "UserName")
        {
            entry.username = storable(f.value, key);
        }
        else if (key == "Password")
        {
            entry.password = storable(f.value, key);
        }
        else if (key == "URL")
        {
            entry.url = storable(f.value, key);
        }
        else if (key == "Notes")
        {
            // Kept unconverted until the extra fields are joined on, then converted once as the
            // description.
            notes = f.value;
        }
        else if (key == "otp" || key == "TOTP Seed")
        {
            // Both names feed the same seed; whichever comes later wins.
            totp = storable(f.value, key);
        }
        else if (key == "TOTP Settings" || f.value.empty())
        {
            continue;
        }
        else if (f.protectedValue)
        {
            // A protected extra field refuses the whole entry, since its value would otherwise
            // land in clear notes.
            plan.problems.push_back(OfKind(where, ProblemKind::ProtectedField, std::string(key)));
        }
        else
        {
            extra.append(key);
            extra.append(": ");
            extra.append(f.value);
            extra.push_back('\n');
        }
    }
    if (!extra.empty())
    {
        // Removes the newline after the last "Key: value" line: notes "a" and extra "PIN: 1\n"
        // give the description "a\nPIN: 1".
        extra.pop_back();
        if (!notes.empty())
        {
            notes.push_back('\n');
        }
        notes.append(extra);
    }
    entry.description = storable(notes, "Notes");
    entry.totp = TotpUriFor(totp, entry.name);
    // The entry is kept only when none of its fields raised a problem; those problems stay in the
    // plan either way.
    if (plan.problems.size() == problemsBefore)
    {
        plan.entries.push_back(std::move(entry));
    }
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    static_cast<Reader*>(data)->Start(name, attributes);
}

void XMLCALL OnEnd(void* data, const XML_Char* name)
{
    static_cast<Reader*>(data)->End(name);
}

void XMLCALL OnText(void* data, const XML_Char* text, int length)
{
    // expat's text is not null-terminated, so the given length bounds the copy.
    static_cast<Reader*>(data)->text.append(text, static_cast<std::size_t>(length));
}

void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    auto* reader = static_cast<Reader*>(data);
    reader->doctype = true;
    // Stopping at the DOCTYPE means no entity declaration is read; XML_Parse then reports a
    // failure, which the doctype flag takes precedence over.
    XML_StopParser(reader->parser, XML_FALSE);
}

} // namespace

ImportPlan PlanKeePassXmlImport(std::string_view xml)
{
    Reader reader;
    // The unique_ptr frees the parser on every return below.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"), &XML_ParserFree);
    if (!parser)
    {
        reader.plan.problems.push_back(OfKind({}, ProblemKind::XmlNoMemory));
        return std::move(reader.plan);
    }
    reader.parser = parser.get();
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    XML_SetStartDoctypeDeclHandler(parser.get(), OnDoctype);
    // The whole text is parsed as one final chunk.
    const bool parsed = XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
    if (reader.doctype)
    {
        // A DOCTYPE discards all that was read, entries and problems alike.
        return ImportPlan{{}, {OfKind({}, ProblemKind::XmlDoctype)}};
    }
    if (!parsed)
    {
        // Malformed XML yields only this problem, located by the line expat stopped at, with
        // expat's error string as the detail.
        return ImportPlan{{},
                          {OfKind(ProblemAt(ProblemUnit::Line, XML_GetCurrentLineNumber(parser.get())),
                                  ProblemKind::XmlBroken, XML_ErrorString(XML_GetErrorCode(parser.get())))}};
    }
    // Dropping the root group runs only after a complete parse.
    DropRootGroup(reader.plan);
    return std::move(reader.plan);
}

} // namespace kavelmark
