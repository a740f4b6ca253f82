#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/SecureString.h"
#include "store/PasswordStore.h"

namespace kavelmark
{

// One entry with its category's labels, texts in UTF-8.
struct ExportedEntry
{
    SecureString category;
    SecureString name;
    SecureString description;
    std::array<SecureString, 3> labels;
    std::array<SecureString, 3> values;
    SecureString username;
    SecureString password;
    SecureString url;
    SecureString notes;
    SecureString totp; // a two-factor URI, also where the values placed it (see TotpPlace.h)
};

// An entry as the peers see it: its values placed by its category's labels (Columns.h), the
// values without a place in the notes under their labels.
ExportedEntry Describe(const PasswordStore& store, PasswordStore::Position entry);

// Calls visit(entry, number) for every entry in store order, numbered from 1, until it
// returns false; false then.
template <class Visit> bool ForEachEntry(const PasswordStore& store, Visit visit)
{
    std::size_t number = 1;
    for (auto entry = store.FindNextEntry({}); entry; entry = store.FindNextEntry(entry), ++number)
    {
        if (!visit(Describe(store, entry), number))
        {
            return false;
        }
    }
    return true;
}

} // namespace kavelmark
