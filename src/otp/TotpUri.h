#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "otp/OtpHash.h"
#include "platform/SecureString.h"

namespace kavelmark
{

// A two-factor secret as sites hand it over, in a QR code or as text:
//   otpauth://totp/ISSUER:ACCOUNT?secret=BASE32&issuer=ISSUER&algorithm=SHA1&digits=6&period=30
// Only the label and secret are required; the rest defaults to SHA1, 6 digits and 30 seconds.
struct TotpUri
{
    SecureString key; // the decoded secret
    OtpHash hash = OtpHash::Sha1;
    int digits = 6;
    std::uint32_t period = 30;
    std::string account; // UTF-8, percent-decoded
    std::string issuer;  // UTF-8: the issuer parameter, else the label's prefix before ':'
};

// Limits that no site comes near: larger values are an attack or a broken code.
inline constexpr std::size_t kMaxTotpUriBytes = 16 * 1024;
inline constexpr std::size_t kMaxTotpLabelBytes = 1024;
inline constexpr std::size_t kMaxTotpSecretChars = 1024;
inline constexpr std::uint32_t kMaxTotpPeriod = 3600;

enum class TotpUriError
{
    None,
    NotKeyUri,         // does not begin with "otpauth://"
    NotTimeBased,      // a counter-based ("hotp") or other kind of code
    TooLong,           // more than kMaxTotpUriBytes
    BadEncoding,       // a broken %-escape, invalid UTF-8 or a control character
    LabelTooLong,      // account, issuer or label longer than kMaxTotpLabelBytes
    MissingSecret,     // no secret parameter
    BadSecret,         // not base32, empty, or longer than kMaxTotpSecretChars
    BadDigits,         // digits not 6, 7 or 8
    BadPeriod,         // period not a whole number of seconds from 1 to kMaxTotpPeriod
    UnknownAlgorithm,  // algorithm other than SHA1, SHA256 or SHA512
    RepeatedParameter, // a parameter given twice, which readers would take differently
};

// Reads a key URI. Scheme, type, parameter names and the algorithm's name are read in either
// case; unknown parameters (such as an image) are ignored. On an error `uri` holds nothing.
TotpUriError ParseTotpUri(std::string_view text, TotpUri& uri);

// Whether a value holds a two-factor secret that can be shown as codes: for the detail pane
// and for imports, which must tell such a value from an ordinary password.
bool IsTotpUri(std::string_view value);

} // namespace kavelmark
