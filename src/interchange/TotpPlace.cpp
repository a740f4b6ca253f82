/*
 * Turns a peer's TOTP value into an otpauth URI, decides where an imported entry's TOTP is kept,
 * adds the two-factor entry (and its category when needed), and finds a TOTP URI among an entry's
 * values for export.
 */
#include "interchange/TotpPlace.h"

#include <cctype>

#include "platform/Cp1252.h"

namespace kavelmark
{
namespace
{

// Converts the cp1252 name to UTF-8, then percent-encodes every byte except letters, digits and
// "-._~": "Bank & Co" becomes "Bank%20%26%20Co".
void AppendPercentEncoded(SecureString& out, std::string_view cp1252)
{
    static constexpr std::string_view kHex = "0123456789ABCDEF";
    const SecureString utf8 = Cp1252ToUtf8Secret(cp1252);
    for (const char c : std::string_view(utf8))
    {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~')
        {
            out.push_back(c);
        }
        else
        {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        }
    }
}

} // namespace

bool HasOtpauthScheme(std::string_view value)
{
    static constexpr std::string_view kScheme = "otpauth://";
    // The length check first keeps each value[i] below within range.
    if (value.size() < kScheme.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < kScheme.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(value[i])) != kScheme[i])
        {
            return false;
        }
    }
    return true;
}

SecureString TotpUriFor(const SecureString& value, std::string_view name)
{
    if (value.empty() || HasOtpauthScheme(value))
    {
        return value;
    }
    SecureString uri("otpauth://totp/");
    AppendPercentEncoded(uri, name);
    uri.append("?secret=");
    for (const char c : std::string_view(value))
    {
        if (c != ' ')
        {
            uri.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    return uri;
}

TotpPlacement PlaceTotp(const ImportedEntry& entry)
{
    if (entry.totp.empty())
    {
        return TotpPlacement::None;
    }
    return entry.password.empty() ? TotpPlacement::InSecretValue : TotpPlacement::OwnEntry;
}

bool AddTotpEntry(PasswordStore& store, const ImportedEntry& login, ImportCount& count)
{
    // The category is created, and counted, only when an entry is added and the category does not
    // yet exist.
    if (!store.FindCategory(kTotpCategory))
    {
        store.AddCategory(kTotpCategory, kTotpLabels[0], kTotpLabels[1], kTotpLabels[2]);
        ++count.categories;
    }
    if (!store.AddEntry(kTotpCategory, login.name, {}, login.username, login.totp, login.name))
    {
        return false;
    }
    ++count.entries;
    return true;
}

int TotpValue(const std::array<std::string_view, 3>& labels, const std::array<std::string_view, 3>& values)
{
    // k runs from 1 so that it can be returned as is; labels[k - 1] and values[k - 1] are the pair
    // for value k.
    for (int k = 1; k <= 3; ++k)
    {
        if (PasswordStore::IsSecretLabel(labels[k - 1]) && HasOtpauthScheme(values[k - 1]))
        {
            return k;
        }
    }
    return 0;
}

} // namespace kavelmark
