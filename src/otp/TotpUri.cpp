#include "otp/TotpUri.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "otp/Base32.h"

namespace kavelmark
{

namespace
{

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                      [](char a, char b) {
                                                          return std::tolower(static_cast<unsigned char>(a)) ==
                                                                 std::tolower(static_cast<unsigned char>(b));
                                                      });
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

// Whether text is UTF-8 without control characters, overlong forms or surrogates.
bool IsPrintableUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80)
        {
            if (byte < 0x20 || byte == 0x7F)
            {
                return false;
            }
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t cp = 0;
        // The lead byte gives the sequence length and its payload bits; a stray continuation byte
        // or a byte from 0xF8 up is refused.
        if ((byte & 0xE0) == 0xC0)
        {
            length = 2;
            cp = byte & 0x1F;
        }
        else if ((byte & 0xF0) == 0xE0)
        {
            length = 3;
            cp = byte & 0x0F;
        }
        else if ((byte & 0xF8) == 0xF0)
        {
            length = 4;
            cp = byte & 0x07;
        }
        else
        {
            return false;
        }
        if (i + length > text.size())
        {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
            {
                return false;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        // Indexed by length: two-byte forms must reach 0x80, three-byte 0x800 and four-byte
        // 0x10000, else they are overlong (0xC0 0x80 gives 0 and fails). Code points 0x80 to 0x9F
        // are C1 control characters and are refused too.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp < 0xA0))
        {
            return false;
        }
        i += length;
    }
    return true;
}

// %-decodes a label or parameter value; '+' is a space in the query, as form encoders write it.
TotpUriError Decode(std::string_view text, bool plusIsSpace, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%')
        {
            // Two hex digits must follow: "%4" at the end or "%G1" gives BadEncoding, while
            // "%C3%BC" yields the two bytes of "ü".
            const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
            if (low < 0)
            {
                return TotpUriError::BadEncoding;
            }
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        }
        else
        {
            out.push_back(plusIsSpace && text[i] == '+' ? ' ' : text[i]);
        }
    }
    // The limit applies to decoded bytes, so "%20" counts as one.
    if (out.size() > kMaxTotpLabelBytes)
    {
        return TotpUriError::LabelTooLong;
    }
    // Decoded bytes may not form a control character or invalid UTF-8, so "%00" or "%0A" is
    // refused.
    return IsPrintableUtf8(out) ? TotpUriError::None : TotpUriError::BadEncoding;
}

// A whole decimal number within [low, high], nothing else (no sign, space or fraction).
bool ParseNumber(std::string_view text, std::uint32_t low, std::uint32_t high, std::uint32_t& value)
{
    // Nine digits at most stay below 1,000,000,000, within std::uint32_t, so from_chars cannot
    // overflow here.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    {
        return false;
    }
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value >= low && value <= high;
}

struct Parameters
{
    // Raw, still %-encoded views into the URI text, with flags telling a missing parameter from an
    // empty one.
    std::string_view secret, issuer, algorithm, digits, period;
    bool hasSecret = false, hasIssuer = false, hasAlgorithm = false, hasDigits = false, hasPeriod = false;
};

TotpUriError SplitQuery(std::string_view query, Parameters& p)
{
    struct Known
    {
        std::string_view name;
        std::string_view Parameters::*value;
        bool Parameters::*seen;
    };
    static constexpr Known kKnown[] = {
        {"secret", &Parameters::secret, &Parameters::hasSecret},
        {"issuer", &Parameters::issuer, &Parameters::hasIssuer},
        {"algorithm", &Parameters::algorithm, &Parameters::hasAlgorithm},
        {"digits", &Parameters::digits, &Parameters::hasDigits},
        {"period", &Parameters::period, &Parameters::hasPeriod},
    };
    while (!query.empty())
    {
        // Pairs split at '&' and name from value at the first '='; a pair without '=' has an empty
        // value, and unknown names are skipped.
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        for (const Known& known : kKnown)
        {
            if (EqualsNoCase(name, known.name))
            {
                // A known name given twice in any case, such as "secret" and "Secret", is refused.
                if (p.*known.seen)
                {
                    return TotpUriError::RepeatedParameter;
                }
                p.*known.seen = true;
                p.*known.value = value;
            }
        }
    }
    return TotpUriError::None;
}

TotpUriError Parse(std::string_view text, TotpUri& uri)
{
    static constexpr std::string_view kScheme = "otpauth://";
    if (!StartsWithNoCase(text, kScheme))
    {
        return TotpUriError::NotKeyUri;
    }
    if (text.size() > kMaxTotpUriBytes)
    {
        return TotpUriError::TooLong;
    }
    text.remove_prefix(kScheme.size());
    if (!StartsWithNoCase(text, "totp/"))
    {
        return TotpUriError::NotTimeBased;
    }
    text.remove_prefix(5);
    // A fragment is never part of the secret.
    text = text.substr(0, text.find('#'));
    const std::size_t question = text.find('?');
    const std::string_view rawLabel = text.substr(0, question);
    // Without '?' the query is empty, so no parameter is present and the secret is reported
    // missing.
    const std::string_view query = question == std::string_view::npos ? std::string_view() : text.substr(question + 1);

    std::string label;
    if (const TotpUriError error = Decode(rawLabel, false, label); error != TotpUriError::None)
    {
        return error;
    }
    Parameters p;
    if (const TotpUriError error = SplitQuery(query, p); error != TotpUriError::None)
    {
        return error;
    }
    if (const TotpUriError error = Decode(p.issuer, true, uri.issuer); error != TotpUriError::None)
    {
        return error;
    }
    const std::size_t colon = label.find(':');
    // "Example:%20alice" decodes to "Example: alice", giving account "alice" once leading spaces
    // are dropped, and issuer "Example" unless an issuer parameter is present.
    uri.account = label.substr(colon == std::string::npos ? 0 : colon + 1);
    uri.account.erase(0, uri.account.find_first_not_of(' '));
    if (!p.hasIssuer && colon != std::string::npos)
    {
        uri.issuer = label.substr(0, colon);
    }

    if (!p.hasSecret)
    {
        return TotpUriError::MissingSecret;
    }
    std::string secretText;
    // The secret must %-decode, stay within kMaxTotpSecretChars, be valid base32 and yield at
    // least one byte; the decoded text is wiped on both paths.
    if (Decode(p.secret, false, secretText) != TotpUriError::None || secretText.size() > kMaxTotpSecretChars ||
        DecodeBase32(secretText, uri.key) != Base32Error::None || uri.key.empty())
    {
        WipeBytes(secretText.data(), secretText.size());
        return TotpUriError::BadSecret;
    }
    WipeBytes(secretText.data(), secretText.size());

    // A missing algorithm, digits or period keeps the value TotpUri starts with.
    if (p.hasAlgorithm)
    {
        if (EqualsNoCase(p.algorithm, "SHA1"))
        {
            uri.hash = OtpHash::Sha1;
        }
        else if (EqualsNoCase(p.algorithm, "SHA256"))
        {
            uri.hash = OtpHash::Sha256;
        }
        else if (EqualsNoCase(p.algorithm, "SHA512"))
        {
            uri.hash = OtpHash::Sha512;
        }
        else
        {
            return TotpUriError::UnknownAlgorithm;
        }
    }
    std::uint32_t number = 0;
    if (p.hasDigits)
    {
        // Accepts 6, 7 or 8; "06" reads as 6, while "+6" or " 6" is refused.
        if (!ParseNumber(p.digits, 6, 8, number))
        {
            return TotpUriError::BadDigits;
        }
        uri.digits = static_cast<int>(number);
    }
    if (p.hasPeriod)
    {
        if (!ParseNumber(p.period, 1, kMaxTotpPeriod, number))
        {
            return TotpUriError::BadPeriod;
        }
        uri.period = number;
    }
    return TotpUriError::None;
}

} // namespace

TotpUriError ParseTotpUri(std::string_view text, TotpUri& uri)
{
    // Reset first so fields the URI does not set hold their default values, and again on failure
    // so no half-filled result, such as a decoded key, is left.
    uri = TotpUri();
    const TotpUriError error = Parse(text, uri);
    if (error != TotpUriError::None)
    {
        uri = TotpUri();
    }
    return error;
}

bool IsTotpUri(std::string_view value)
{
    TotpUri uri;
    // Parses fully, so a URI with a bad secret or parameter does not count as a key URI.
    return ParseTotpUri(value, uri) == TotpUriError::None;
}

} // namespace kavelmark
