#pragma once

#include <cstddef>
#include <string_view>

#include "interchange/Import.h"
#include "platform/SecureString.h"
#include "store/PasswordStore.h"

namespace kavelmark
{

// Reads Bitwarden's unencrypted JSON export as the entries to import: logins (to their
// folder, or the web category), secure notes (the notes category) and cards (the PIN/TAN
// category: number as account, security code as PIN, holder, brand and expiry in the
// description), each login's "totp". An encrypted export, an identity and a hidden custom
// field (which nothing here would keep secret) are refused by name.
ImportPlan PlanBitwardenJsonImport(std::string_view json);

// Writes every entry of the store as such an export: one folder per category, each entry a
// login (its values placed by its category's labels, as the CSV export places them), a
// two-factor value in "totp". Texts in UTF-8. How many entries it wrote.
std::size_t ExportBitwardenJson(const PasswordStore& store, SecureString& out);

} // namespace kavelmark
