/*
 * Checks the OTP primitives against fixed values: OtpHmac for the three hashes, HotpCode for
 * counters 0 to 9, and ComputeTotp for the three hashes at six times. It also checks how
 * secondsLeft counts down and that a code stays the same for a whole step. HotpCode is given the
 * raw key text, while ComputeTotp returns both the code and the seconds left.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "otp/Totp.h"

namespace kavelmark
{
namespace
{

// Writes two lowercase hex digits per byte, high nibble first, so 0xEF becomes "ef". The
// comparisons are therefore case-sensitive.
std::string Hex(std::string_view bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes)
    {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// RFC 2202 and RFC 4231, test case 2 of each.
TEST(OtpHashTest, MacsMatchThePublishedVectors)
{
    const std::string_view key = "Jefe";
    const std::string_view message = "what do ya want for nothing?";
    EXPECT_EQ(Hex(OtpHmac(OtpHash::Sha1, key, message)), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    EXPECT_EQ(Hex(OtpHmac(OtpHash::Sha256, key, message)),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(Hex(OtpHmac(OtpHash::Sha512, key, message)), "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2"
                                                           "505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4"
                                                           "b636e070a38bce737");
}

// RFC 4226 Appendix D: counters 0 to 9 under the ASCII key "12345678901234567890".
TEST(TotpTest, HotpMatchesTheAppendixDValues)
{
    const char* const expected[] = {"755224", "287082", "359152", "969429", "338314",
                                    "254676", "287922", "162583", "399871", "520489"};
    // The counter runs as a 64-bit value, the type HotpCode takes, and indexes the expected table
    // directly.
    for (std::uint64_t counter = 0; counter < 10; ++counter)
    {
        EXPECT_EQ(std::string_view(HotpCode(OtpHash::Sha1, "12345678901234567890", counter, 6)), expected[counter])
            << counter;
    }
}

// RFC 6238 Appendix B: 8 digits, 30 seconds, a key of the hash's own length for each hash.
TEST(TotpTest, CodesMatchTheAppendixBVectors)
{
    const std::string sha1Key = "12345678901234567890";
    const std::string sha256Key = "12345678901234567890123456789012";
    const std::string sha512Key = "1234567890123456789012345678901234567890123456789012345678901234";
    struct Row
    {
        std::int64_t time;
        const char* sha1;
        const char* sha256;
        const char* sha512;
    };
    // The 20000000000 row needs a 64-bit time. Codes such as "07081804" show that leading zeros
    // are kept to make eight digits.
    const Row rows[] = {
        {59, "94287082", "46119246", "90693936"},         {1111111109, "07081804", "68084774", "25091201"},
        {1111111111, "14050471", "67062674", "99943326"}, {1234567890, "89005924", "91819424", "93441116"},
        {2000000000, "69279037", "90698825", "38618901"}, {20000000000, "65353130", "77737706", "47863826"},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(std::string_view(ComputeTotp(OtpHash::Sha1, sha1Key, 8, 30, row.time).code), row.sha1) << row.time;
        EXPECT_EQ(std::string_view(ComputeTotp(OtpHash::Sha256, sha256Key, 8, 30, row.time).code), row.sha256)
            << row.time;
        EXPECT_EQ(std::string_view(ComputeTotp(OtpHash::Sha512, sha512Key, 8, 30, row.time).code), row.sha512)
            << row.time;
    }
}

TEST(TotpTest, SecondsLeftCountDownToTheNextStep)
{
    struct Row
    {
        std::int64_t time;
        std::uint32_t period;
        int left;
    };
    // The expected value is the period minus the time modulo the period. For example, 1234567890
    // mod 60 = 30 leaves 30, and 29 leaves 1. A time on a step boundary gives the full period, not
    // zero. A period of 1 always leaves 1, and a negative time is expected to give the full 30, as
    // time 0 does.
    const Row rows[] = {{0, 30, 30}, {1, 30, 29},          {29, 30, 1}, {30, 30, 30},
                        {59, 30, 1}, {1234567890, 60, 30}, {7, 1, 1},   {-5, 30, 30}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(ComputeTotp(OtpHash::Sha1, "k", 6, row.period, row.time).secondsLeft, row.left) << row.time;
    }
    // Every second of one step gives the same code, and the next step another.
    const SecureString first = ComputeTotp(OtpHash::Sha1, "12345678901234567890", 8, 30, 1111111110).code;
    EXPECT_EQ(ComputeTotp(OtpHash::Sha1, "12345678901234567890", 8, 30, 1111111139).code, first);
    EXPECT_NE(ComputeTotp(OtpHash::Sha1, "12345678901234567890", 8, 30, 1111111140).code, first);
}

} // namespace
} // namespace kavelmark
