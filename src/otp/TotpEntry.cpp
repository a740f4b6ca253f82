/*
 * Finds, reads and adds two-factor secrets kept as key URIs in entry values. TotpValueIndex picks
 * the value under a secret label that parses as a time-based key URI, EntryTotpCode parses that
 * value again and computes its code, and AddTotpEntry converts the URI's texts to code page 1252
 * and adds the entry, creating the category first when it is missing.
 */
#include "otp/TotpEntry.h"

#include <optional>
#include <string>

#include "otp/OtpTexts.h"
#include "platform/Cp1252.h"

namespace kavelmark
{

namespace
{

// Replaces each byte from 0x80 up by %XX, so the UTF-8 "ü" (C3 BC) becomes "%C3%BC" and the value
// stays ASCII.
SecureString EscapeBeyondAscii(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    SecureString escaped;
    escaped.reserve(text.size());
    for (char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
        {
            escaped.push_back(c);
        }
        else
        {
            escaped.push_back('%');
            escaped.push_back(kHex[byte >> 4]);
            escaped.push_back(kHex[byte & 15]);
        }
    }
    return escaped;
}

} // namespace

int TotpValueIndex(const PasswordStore& store, PasswordStore::Position entry)
{
    const PasswordStore::Position category = store.FindCategory(store.GetEntryCategory(entry));
    // Labels 1 to 3 are checked in order, and the first secret one whose value is a key URI wins.
    for (int k = 1; k <= 3; ++k)
    {
        if (PasswordStore::IsSecretLabel(store.GetCategoryLabel(category, k)))
        {
            const SecureString value = store.GetEntryValue(entry, k);
            // Values are stored as code page 1252 and converted to UTF-8 before parsing.
            if (IsTotpUri(Cp1252ToUtf8Secret(value)))
            {
                return k;
            }
        }
    }
    return 0;
}

bool EntryTotpCode(const PasswordStore& store, PasswordStore::Position entry, std::int64_t unixTime, TotpCode& code)
{
    code = TotpCode();
    const int k = TotpValueIndex(store, entry);
    TotpUri uri;
    if (k == 0 || ParseTotpUri(Cp1252ToUtf8Secret(store.GetEntryValue(entry, k)), uri) != TotpUriError::None)
    {
        return false;
    }
    code = ComputeTotp(uri.hash, uri.key, uri.digits, uri.period, unixTime);
    return true;
}

TotpStoreError AddTotpEntry(PasswordStore& store, std::string_view text, const TotpUri& uri,
                            PasswordStore::Position& added)
{
    added = {};
    const std::optional<std::string> account = Utf8ToCp1252(uri.account);
    const std::optional<std::string> issuer = Utf8ToCp1252(uri.issuer);
    const SecureString value = EscapeBeyondAscii(text);
    // Every text is checked before the store changes, so a failure adds neither the category nor
    // the entry.
    if (!account || !issuer || !PasswordStore::IsStorableField(*account) || !PasswordStore::IsStorableField(*issuer) ||
        !PasswordStore::IsStorableField(value))
    {
        return TotpStoreError::NotStorable;
    }
    if (!store.FindCategory(kTotpCategoryName))
    {
        store.AddCategory(kTotpCategoryName, kTotpAccountLabel, kTotpSecretLabel, kTotpIssuerLabel);
    }
    const std::string& name = issuer->empty() ? *account : *issuer;
    added = store.AddEntry(kTotpCategoryName, name, "$1", *account, value, *issuer);
    return added ? TotpStoreError::None : TotpStoreError::NotStorable;
}

} // namespace kavelmark
