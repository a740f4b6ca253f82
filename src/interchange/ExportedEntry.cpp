/*
 * Builds the peer-facing view of one store entry. Describe reads the category's labels and the
 * entry's values as the store holds them, in CP1252. On those unconverted texts it picks the roles
 * with MapLabels and the two-factor slot with TotpValue. It then converts every text to UTF-8 and
 * places each value in its role or in the notes.
 */
#include "interchange/ExportedEntry.h"

#include <string>

#include "interchange/Columns.h"
#include "interchange/TotpPlace.h"
#include "platform/Cp1252.h"

namespace kavelmark
{

ExportedEntry Describe(const PasswordStore& store, PasswordStore::Position entry)
{
    ExportedEntry exported;
    const SecureString category = store.GetEntryCategory(entry);
    const PasswordStore::Position categoryRecord = store.FindCategory(category);
    std::array<SecureString, 3> labels;
    std::array<SecureString, 3> values;
    for (int k = 1; k <= 3; ++k)
    {
        labels[k - 1] = store.GetCategoryLabel(categoryRecord, k);
        values[k - 1] = store.GetEntryValue(entry, k);
    }
    const FieldMapping mapping = MapLabels({labels[0], labels[1], labels[2]});
    const int totp = TotpValue({labels[0], labels[1], labels[2]}, {values[0], values[1], values[2]});
    exported.category = Cp1252ToUtf8Secret(category);
    exported.name = Cp1252ToUtf8Secret(store.GetEntryName(entry));
    exported.description = Cp1252ToUtf8Secret(store.GetEntryDescription(entry));
    // The notes start as the description, so unplaced values are appended after it.
    exported.notes = exported.description;
    for (int k = 1; k <= 3; ++k)
    {
        exported.labels[k - 1] = Cp1252ToUtf8Secret(labels[k - 1]);
        exported.values[k - 1] = Cp1252ToUtf8Secret(values[k - 1]);
        const SecureString& value = exported.values[k - 1];
        // This check stands apart from the role chain below, so the two-factor value can also
        // become the user name, password or URL.
        if (k == totp)
        {
            exported.totp = value;
        }
        if (k == mapping.username)
        {
            exported.username = value;
        }
        else if (k == mapping.password)
        {
            exported.password = value;
        }
        else if (k == mapping.url)
        {
            exported.url = value;
        }
        else if (!value.empty())
        {
            // A value the peers have no field for goes into the notes under its label
            // (its placeholder when the label is empty), one line each.
            if (!exported.notes.empty())
            {
                exported.notes.push_back('\n');
            }
            if (labels[k - 1].empty())
            {
                // For example, with description "d" and an unplaced third value "x" under an empty
                // label, the notes become "d", a line feed, then "$3: x".
                exported.notes.append("$" + std::to_string(k));
            }
            else
            {
                exported.notes.append(exported.labels[k - 1]);
            }
            exported.notes.append(": ");
            exported.notes.append(value);
        }
    }
    return exported;
}

} // namespace kavelmark
