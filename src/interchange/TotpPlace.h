#pragma once

#include <array>
#include <string_view>

#include "interchange/Import.h"
#include "platform/SecureString.h"
#include "store/PasswordStore.h"

namespace kavelmark
{

// Where a peer's two-factor secret lives here: an entry of its own in the category below,
// the otpauth:// URI in its secret value, beside the login it belongs to. Texts are cp1252.
inline constexpr std::string_view kTotpCategory = "Zwei-Faktor";
inline constexpr std::array<std::string_view, 3> kTotpLabels = {"Konto", "Schl\xFCssel (*)", "Aussteller"};

// True for a text in the scheme of two-factor key URIs ("otpauth", compared without case),
// whether or not the rest of it is a valid key.
bool HasOtpauthScheme(std::string_view value);

// A peer's TOTP value as a URI: a URI stays as it is; a bare base32 secret (as some peers
// keep it, blanks and all) becomes otpauth://totp/NAME?secret=SECRET; empty stays empty.
SecureString TotpUriFor(const SecureString& value, std::string_view name);

// Where an imported entry's TOTP goes: none; in its own secret value, when it has no
// password (the peer's two-factor entry, or ours exported); or an entry of its own beside it.
enum class TotpPlacement
{
    None,
    InSecretValue,
    OwnEntry,
};
TotpPlacement PlaceTotp(const ImportedEntry& entry);

// Appends the two-factor entry of an imported login (after the category, when missing).
// False when the URI cannot be stored as a record.
bool AddTotpEntry(PasswordStore& store, const ImportedEntry& login, ImportCount& count);

// Of an entry's three values, the first one under a secret label that is a two-factor URI
// (1 to 3), or 0: an export writes it to the peer's TOTP place.
int TotpValue(const std::array<std::string_view, 3>& labels, const std::array<std::string_view, 3>& values);

} // namespace kavelmark
