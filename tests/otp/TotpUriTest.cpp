/*
 * Table-driven tests of ParseTotpUri and IsTotpUri. One table lists accepted otpauth texts with
 * every field the parse must yield. The other lists refused texts with the exact TotpUriError each
 * must give. For every refused text the test also checks that the TotpUri passed in stays empty
 * and that IsTotpUri answers false, so the two functions agree case by case.
 */
#include <gtest/gtest.h>

#include <string>

#include "otp/TotpUri.h"

namespace kavelmark
{
namespace
{

// The key bytes expected whenever a case carries the secret JBSWY3DPEHPK3PXP, whether written in
// capitals or small letters.
const std::string kHello("Hello!\xDE\xAD\xBE\xEF");

// One accepted URI and what the parse must put into each TotpUri field; an empty issuer means the
// URI names none, neither in its label nor as a parameter.
struct GoodUri
{
    std::string text;
    std::string key;
    OtpHash hash;
    int digits;
    std::uint32_t period;
    std::string account;
    std::string issuer;
};

TEST(TotpUriTest, ReadsTheUrisSitesWrite)
{
    // The second case shows that scheme and type match without regard to letter case, that percent
    // escapes are decoded in label and issuer, and that a label "issuer:account" is split at the
    // colon. It also shows that algorithm, digits and period are read from the query.
    const GoodUri cases[] = {
        {"otpauth://totp/Example:alice@google.com?secret=JBFHX9CSUMMI2IFV&issuer=Example", kHello, OtpHash::Sha1, 6, 30,
         "alice@google.com", "Example"},
        {"OTPAUTH://TOTP/ACME%20Co:john.doe@email.com?secret=HXDMVJECJJWSRB3HWIZR4IFUGFTMXBOZ&issuer=ACME%20Co&"
         "algorithm=SHA256&digits=8&period=60",
         std::string("\x3d\xc6\xca\xa4\x82\x4a\x6d\x28\x87\x67\xb2\x33\x1e\x20\xb4\x31\x66\xcb\x85\xd9"),
         OtpHash::Sha256, 8, 60, "john.doe@email.com", "ACME Co"},
        // No issuer at all; the secret in small letters.
        {"otpauth://totp/alice?secret=jbakq3syrdoz7pza", kHello, OtpHash::Sha1, 6, 30, "alice", ""},
        // The issuer from the label alone, a space after the colon; a form-encoded issuer wins.
        {"otpauth://totp/Bank:%20bob?secret=JBFHX9CSUMMI2IFV", kHello, OtpHash::Sha1, 6, 30, "bob", "Bank"},
        {"otpauth://totp/Bank:bob?issuer=Big+Bank&secret=JBFHX9CSUMMI2IFV", kHello, OtpHash::Sha1, 6, 30, "bob",
         "Big Bank"},
        // UTF-8 in the label, the smallest period, an unknown parameter and a fragment ignored.
        {"otpauth://totp/M%C3%BCller?secret=JBFHX9CSUMMI2IFV&algorithm=sha512&digits=7&period=1&image=https%3A%2F%2Fx"
         "#top",
         kHello, OtpHash::Sha512, 7, 1, "M\xC3\xBCller", ""},
        // Padding written out, the longest period, a label of exactly the limit.
        {"otpauth://totp/" + std::string(kMaxTotpLabelBytes, 'a') + "?secret=MZXW6YTBOI======&period=3600", "foobar",
         OtpHash::Sha1, 6, 3600, std::string(kMaxTotpLabelBytes, 'a'), ""},
    };
    for (const GoodUri& c : cases)
    {
        TotpUri uri;
        // ASSERT ends the whole test at the first refused URI, since its field checks would mean
        // nothing; the streamed text names the case.
        ASSERT_EQ(ParseTotpUri(c.text, uri), TotpUriError::None) << c.text;
        EXPECT_EQ(std::string_view(uri.key), c.key) << c.text;
        EXPECT_EQ(uri.hash, c.hash) << c.text;
        EXPECT_EQ(uri.digits, c.digits) << c.text;
        EXPECT_EQ(uri.period, c.period) << c.text;
        EXPECT_EQ(uri.account, c.account) << c.text;
        EXPECT_EQ(uri.issuer, c.issuer) << c.text;
        // Every text that ParseTotpUri accepts must also pass IsTotpUri.
        EXPECT_TRUE(IsTotpUri(c.text)) << c.text;
    }
}

// Builds an otherwise valid URI and appends rest, so that the appended parameter alone decides the
// expected error.
std::string WithSecret(const std::string& rest)
{
    return "otpauth://totp/Example:alice?secret=JBFHX9CSUMMI2IFV" + rest;
}

TEST(TotpUriTest, RefusesMissingWrongAndHostileParameters)
{
    // 10 KiB of text, far over the label limit, used both as a label and as an issuer.
    const std::string big(10 * 1024, 'x');
    const std::pair<std::string, TotpUriError> cases[] = {
        {"", TotpUriError::NotKeyUri},
        {"JBFHX9CSUMMI2IFV", TotpUriError::NotKeyUri},
        {"https://example.com/?secret=JBFHX9CSUMMI2IFV", TotpUriError::NotKeyUri},
        {"otpauth://hotp/Example:alice?secret=JBFHX9CSUMMI2IFV&counter=1", TotpUriError::NotTimeBased},
        {"otpauth://totpx/alice?secret=JBFHX9CSUMMI2IFV", TotpUriError::NotTimeBased},
        {"otpauth://totp/alice", TotpUriError::MissingSecret},
        {"otpauth://totp/alice?issuer=Example&secrets=JBFHX9CSUMMI2IFV", TotpUriError::MissingSecret},
        {"otpauth://totp/alice?secret=", TotpUriError::BadSecret},
        {"otpauth://totp/alice?secret", TotpUriError::BadSecret},
        {"otpauth://totp/alice?secret=JBRUF4RFHVWA9RB8", TotpUriError::BadSecret},
        {"otpauth://totp/alice?secret=JBSW%20Y3DP", TotpUriError::BadSecret},
        {"otpauth://totp/alice?secret=JBSWY3DPE", TotpUriError::BadSecret},
        {"otpauth://totp/alice?secret=" + std::string(kMaxTotpSecretChars + 8, 'A'), TotpUriError::BadSecret},
        {WithSecret("&digits=0"), TotpUriError::BadDigits},
        {WithSecret("&digits=5"), TotpUriError::BadDigits},
        {WithSecret("&digits=9"), TotpUriError::BadDigits},
        {WithSecret("&digits=12"), TotpUriError::BadDigits},
        {WithSecret("&digits="), TotpUriError::BadDigits},
        {WithSecret("&digits=+6"), TotpUriError::BadDigits},
        {WithSecret("&digits=6.0"), TotpUriError::BadDigits},
        {WithSecret("&digits=%36"), TotpUriError::BadDigits},
        {WithSecret("&period=0"), TotpUriError::BadPeriod},
        {WithSecret("&period=-30"), TotpUriError::BadPeriod},
        {WithSecret("&period=3601"), TotpUriError::BadPeriod},
        {WithSecret("&period=4294967326"), TotpUriError::BadPeriod},
        {WithSecret("&period=30s"), TotpUriError::BadPeriod},
        {WithSecret("&algorithm=MD5"), TotpUriError::UnknownAlgorithm},
        {WithSecret("&algorithm=SHA-1"), TotpUriError::UnknownAlgorithm},
        {WithSecret("&algorithm="), TotpUriError::UnknownAlgorithm},
        {WithSecret("&secret=MZXW6YTBOI"), TotpUriError::RepeatedParameter},
        {WithSecret("&digits=6&DIGITS=8"), TotpUriError::RepeatedParameter},
        {"otpauth://totp/" + big + "?secret=JBFHX9CSUMMI2IFV", TotpUriError::LabelTooLong},
        {"otpauth://totp/" + std::string(kMaxTotpLabelBytes + 1, 'a') + "?secret=JBFHX9CSUMMI2IFV",
         TotpUriError::LabelTooLong},
        {WithSecret("&issuer=" + big), TotpUriError::LabelTooLong},
        {WithSecret("&image=" + std::string(kMaxTotpUriBytes, 'x')), TotpUriError::TooLong},
        {"otpauth://totp/al%G1ce?secret=JBFHX9CSUMMI2IFV", TotpUriError::BadEncoding},
        {"otpauth://totp/alice%4", TotpUriError::BadEncoding},
        {"otpauth://totp/alice%0A?secret=JBFHX9CSUMMI2IFV", TotpUriError::BadEncoding},
        {"otpauth://totp/al%00ice?secret=JBFHX9CSUMMI2IFV", TotpUriError::BadEncoding},
        {"otpauth://totp/al%FFice?secret=JBFHX9CSUMMI2IFV", TotpUriError::BadEncoding},
        {"otpauth://totp/al%C0%AFice?secret=JBFHX9CSUMMI2IFV", TotpUriError::BadEncoding},
        {"otpauth://totp/al%ED%A0%80ice?secret=JBFHX9CSUMMI2IFV", TotpUriError::BadEncoding},
        {WithSecret("&issuer=Ex%1Bample"), TotpUriError::BadEncoding},
    };
    // "totpx" shows the type must equal totp, not begin with it. "secrets=" shows parameter names
    // match whole. The pair digits and DIGITS counts as a repeat, so names compare without letter
    // case. The 10 KiB issuer giving LabelTooLong shows issuer and label share one limit.
    for (const auto& [text, error] : cases)
    {
        TotpUri uri;
        // Some inputs run past 10 KiB, so failure output shows only their first 120 characters.
        EXPECT_EQ(ParseTotpUri(text, uri), error) << text.substr(0, 120);
        // Nothing of a refused URI is kept.
        EXPECT_TRUE(uri.key.empty() && uri.account.empty() && uri.issuer.empty()) << text.substr(0, 120);
        // IsTotpUri must refuse each text the parse refuses, whatever the reason.
        EXPECT_FALSE(IsTotpUri(text)) << text.substr(0, 120);
    }
}

} // namespace
} // namespace kavelmark
