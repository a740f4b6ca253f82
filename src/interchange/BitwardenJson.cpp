/*
 * Reads a Bitwarden JSON export into an import plan and writes a store out as such an export.
 * Import parses the whole text and refuses it outright when it is broken, has no items array, or
 * is marked encrypted. Otherwise it maps each login, secure note or card item onto an entry,
 * folding extra URLs, card details and custom fields into the notes. Export walks the store once,
 * building the items and collecting one folder with a fresh random id per distinct category, then
 * writes the folders ahead of the items.
 */
#include "interchange/BitwardenJson.h"

#include <random>
#include <string>
#include <vector>

#include "interchange/ExportedEntry.h"
#include "interchange/JsonTree.h"
#include "interchange/TotpPlace.h"

namespace kavelmark
{
namespace
{

// Bitwarden's item types.
constexpr std::string_view kLogin = "1";
constexpr std::string_view kSecureNote = "2";
constexpr std::string_view kCard = "3";

// Adds a "label: value" line to the notes, separated by newlines. An empty value adds nothing, so
// a card without a brand gets no brand line.
void AppendLine(SecureString& notes, std::string_view label, std::string_view value)
{
    if (value.empty())
    {
        return;
    }
    if (!notes.empty())
    {
        notes.push_back('\n');
    }
    notes.append(label);
    notes.append(": ");
    notes.append(value);
}

// Reads one item; false when it was refused (its problems then in the plan).
void ReadItem(const JsonNode& item, std::size_t number, const JsonNode* folders, ImportPlan& plan)
{
    const std::string_view name = item.Text("name");
    const ImportProblem where = ProblemAt(ProblemUnit::Entry, number, std::string(name));
    // Any problem recorded from here on refuses this entry; the count is compared again at the
    // end.
    const std::size_t problemsBefore = plan.problems.size();
    // Converts a field to what the store can hold. A field that cannot be stored adds a problem
    // under its key and yields an empty value.
    auto storable = [&](std::string_view utf8, std::string_view key)
    {
        return StorableField(utf8, InPlace(where, ProblemPlace::Key, std::string(key)), plan.problems)
            .value_or(SecureString());
    };

    ImportedEntry entry;
    entry.unit = ProblemUnit::Entry;
    entry.row = number;
    entry.name = storable(name, "name");
    SecureString notes(item.Text("notes"));
    const std::string_view folderId = item.Text("folderId");
    if (folders != nullptr && !folderId.empty())
    {
        // The folder list is scanned in full with no break, so when ids repeat the last matching
        // folder names the category. An unmatched id leaves the category empty.
        for (const JsonNode& folder : folders->items)
        {
            if (folder.Text("id") == folderId)
            {
                entry.category = storable(folder.Text("name"), "folder");
            }
        }
    }
    const std::string_view type = item.Text("type");
    if (type == kLogin)
    {
        entry.fallback = kWebCategory;
        const JsonNode* login = item.Member("login");
        if (login != nullptr)
        {
            entry.username = storable(login->Text("username"), "username");
            entry.password = storable(login->Text("password"), "password");
            entry.totp = TotpUriFor(storable(login->Text("totp"), "totp"), entry.name);
            const JsonNode* uris = login->Member("uris");
            // The first URI becomes the entry's URL; each later one becomes a URL line in the
            // notes.
            for (std::size_t i = 0; uris != nullptr && i < uris->items.size(); ++i)
            {
                if (i == 0)
                {
                    entry.url = storable(uris->items[i].Text("uri"), "uri");
                }
                else
                {
                    AppendLine(notes, "URL", uris->items[i].Text("uri"));
                }
            }
        }
    }
    else if (type == kSecureNote)
    {
        entry.fallback = kNoteCategory;
    }
    else if (type == kCard)
    {
        entry.fallback = kCardCategory;
        const JsonNode* card = item.Member("card");
        if (card != nullptr)
        {
            // A card's number and code take the username and password places; the holder, brand
            // and expiry go into the notes.
            entry.username = storable(card->Text("number"), "number");
            entry.password = storable(card->Text("code"), "code");
            AppendLine(notes, "Inhaber", card->Text("cardholderName"));
            AppendLine(notes, "Marke", card->Text("brand"));
            // The expiry is written as month/year when either part is present, with the missing
            // part left empty, for example "/2027".
            if (!card->Text("expMonth").empty() || !card->Text("expYear").empty())
            {
                AppendLine(notes, "G\xC3\xBCltig bis",
                           std::string(card->Text("expMonth")) + "/" + std::string(card->Text("expYear")));
            }
        }
    }
    else
    {
        // An unknown type refuses the item before its custom fields are looked at.
        plan.problems.push_back(OfKind(where, ProblemKind::UnknownType, std::string(type)));
        return;
    }
    const JsonNode* fields = item.Member("fields");
    for (std::size_t i = 0; fields != nullptr && i < fields->items.size(); ++i)
    {
        const JsonNode& field = fields->items[i];
        // A custom field of type 1 is refused as a hidden field; every other field becomes a notes
        // line.
        if (field.Text("type") == "1")
        {
            plan.problems.push_back(OfKind(where, ProblemKind::HiddenField, std::string(field.Text("name"))));
        }
        else
        {
            AppendLine(notes, field.Text("name"), field.Text("value"));
        }
    }
    // The notes are stored last, once the URL, card and field lines are all in.
    entry.description = storable(notes, "notes");
    if (plan.problems.size() == problemsBefore)
    {
        plan.entries.push_back(std::move(entry));
    }
}

std::string NewGuid(std::mt19937_64& random)
{
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string guid;
    for (int i = 0; i < 32; ++i)
    {
        // Each digit takes the low four bits of its own draw.
        int digit = static_cast<int>(random() & 0xF);
        if (i == 12)
        {
            digit = 4; // version 4: random
        }
        else if (i == 16)
        {
            // Keeps two random bits and sets the top bit, so this digit is always 8, 9, a or b.
            digit = 8 | (digit & 3);
        }
        // Dashes before digits 8, 12, 16 and 20 give the 8-4-4-4-12 layout, 36 characters in all.
        if (i == 8 || i == 12 || i == 16 || i == 20)
        {
            guid.push_back('-');
        }
        guid.push_back(kHex[digit]);
    }
    return guid;
}

// Writes "key": value with no separator around it. With nullWhenEmpty, an empty value becomes JSON
// null instead of an empty string.
void AppendMember(SecureString& out, std::string_view key, std::string_view value, bool nullWhenEmpty = false)
{
    AppendJsonString(out, key);
    out.append(": ");
    if (nullWhenEmpty && value.empty())
    {
        out.append("null");
    }
    else
    {
        AppendJsonString(out, value);
    }
}

} // namespace

ImportPlan PlanBitwardenJsonImport(std::string_view json)
{
    ImportPlan plan;
    std::string error;
    const std::optional<JsonNode> root = ParseJson(json, error);
    if (!root)
    {
        // A parse failure is the plan's only problem, carrying the parser's error text.
        plan.problems.push_back(OfKind({}, ProblemKind::JsonBroken, error));
        return plan;
    }
    const JsonNode* items = root->Member("items");
    if (items == nullptr || items->kind != JsonNode::Kind::Array)
    {
        plan.problems.push_back(OfKind({}, ProblemKind::NotBitwarden));
        return plan;
    }
    // Checked after the items, so a text without items is reported as not Bitwarden even if it is
    // marked encrypted.
    if (root->Text("encrypted") == "true")
    {
        plan.problems.push_back(OfKind({}, ProblemKind::Encrypted));
        return plan;
    }
    const JsonNode* folders = root->Member("folders");
    for (std::size_t i = 0; i < items->items.size(); ++i)
    {
        // Items are numbered from 1 in problems.
        ReadItem(items->items[i], i + 1, folders, plan);
    }
    DropRootGroup(plan);
    return plan;
}

std::size_t ExportBitwardenJson(const PasswordStore& store, SecureString& out)
{
    std::size_t written = 0;
    std::mt19937_64 random(std::random_device{}());
    // categories and folderIds run in parallel: index i holds the id of category i's folder.
    std::vector<SecureString, WipingAllocator<SecureString>> categories;
    std::vector<std::string> folderIds;
    SecureString items;
    ForEachEntry(store,
                 [&](const ExportedEntry& e, std::size_t)
                 {
                     std::size_t folder = 0;
                     // A linear search over the categories seen so far; the first entry of a new
                     // category creates its folder with a fresh id.
                     while (folder < categories.size() && categories[folder] != e.category)
                     {
                         ++folder;
                     }
                     if (folder == categories.size())
                     {
                         categories.push_back(e.category);
                         folderIds.push_back(NewGuid(random));
                     }
                     // Items go into their own buffer first, because the folders written ahead of
                     // them are only all known after the walk.
                     items.append(items.empty() ? "\n    {" : ",\n    {");
                     AppendMember(items, "id", NewGuid(random));
                     items.append(", \"organizationId\": null, ");
                     AppendMember(items, "folderId", folderIds[folder]);
                     // Every entry is exported as a login item (type 1).
                     items.append(", \"type\": 1, \"reprompt\": 0, ");
                     AppendMember(items, "name", e.name);
                     items.append(", ");
                     AppendMember(items, "notes", e.notes, true);
                     items.append(", \"favorite\": false,\n      \"login\": {\"uris\": [");
                     if (!e.url.empty())
                     {
                         items.append("{\"match\": null, ");
                         AppendMember(items, "uri", e.url);
                         items.append("}");
                     }
                     items.append("], ");
                     AppendMember(items, "username", e.username, true);
                     items.append(", ");
                     // A two-factor entry's secret is its TOTP, not a password.
                     AppendMember(items, "password", e.password == e.totp ? std::string_view() : e.password, true);
                     items.append(", ");
                     AppendMember(items, "totp", e.totp, true);
                     items.append("},\n      \"collectionIds\": null}");
                     ++written;
                     return true;
                 });
    // out is appended to, not cleared first.
    out.append("{\n  \"encrypted\": false,\n  \"folders\": [");
    for (std::size_t i = 0; i < categories.size(); ++i)
    {
        out.append(i == 0 ? "\n    {" : ",\n    {");
        AppendMember(out, "id", folderIds[i]);
        out.append(", ");
        AppendMember(out, "name", categories[i]);
        out.append("}");
    }
    out.append("\n  ],\n  \"items\": [");
    out.append(items);
    out.append("\n  ]\n}\n");
    // Counts exported entries; folders are not included.
    return written;
}

} // namespace kavelmark
