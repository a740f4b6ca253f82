#pragma once

#include <cstdint>
#include <string_view>

#include "otp/Totp.h"
#include "otp/TotpUri.h"
#include "store/PasswordStore.h"

namespace kavelmark
{

// Two-factor secrets as entries: the key URI is kept whole in a secret value, so that every
// reader of the file keeps it, and the entry's category is an ordinary category record.

// The value (1 to 3) of an entry that holds a key URI under a secret label, or 0 when none
// does: such an entry shows codes, every other one behaves as before.
int TotpValueIndex(const PasswordStore& store, PasswordStore::Position entry);

// The entry's code at unixTime; false (and code empty) when it holds no key URI.
bool EntryTotpCode(const PasswordStore& store, PasswordStore::Position entry, std::int64_t unixTime, TotpCode& code);

enum class TotpStoreError
{
    None,
    // The account or issuer has a character that code page 1252 lacks, or a text holds the
    // record separator: nothing is stored.
    NotStorable,
};

// Adds an entry for a URI that ParseTotpUri read as `uri` (text: UTF-8, as pasted or read from
// a code) to the category "Zwei-Faktor", which is added first when the store lacks it. The
// entry is named after the issuer (else the account) and keeps account, URI and issuer as its
// values; the URI's characters beyond ASCII are %-escaped, which means the same to every reader.
TotpStoreError AddTotpEntry(PasswordStore& store, std::string_view text, const TotpUri& uri,
                            PasswordStore::Position& added);

} // namespace kavelmark
