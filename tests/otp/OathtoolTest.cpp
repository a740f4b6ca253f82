/*
 * Compares ComputeTotp against the external oathtool command for several hashes, digit counts,
 * periods and times, and skips when oathtool is missing. The program decodes each secret with
 * DecodeBase32, while oathtool gets the same base32 text through -b, so both sides start from the
 * same text. A row mismatching here but passing the fixed-vector tests points at key decoding or
 * parameter handling.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "otp/Base32.h"
#include "otp/Totp.h"

namespace kavelmark
{
namespace
{

// Runs the command through popen and collects its standard output 256 bytes at a time with fgets.
// It then strips trailing newlines and carriage returns. A command that cannot be started yields
// an empty string.
std::string Output(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        {
            output += buffer;
        }
        pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
    {
        output.pop_back();
    }
    return output;
}

// oathtool, an implementation of its own, gives the codes the program must show.
TEST(OathtoolTest, CodesMatchOathtool)
{
    // command -v exits nonzero when the tool is not on the PATH.
    if (std::system("command -v oathtool >/dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "oathtool is not installed";
    }
    struct Row
    {
        const char* secret;
        OtpHash hash;
        const char* mode;
        int digits;
        std::uint32_t period;
        std::int64_t time;
    };
    const Row rows[] = {
        {"JBSWY3DPEHPK3PXP", OtpHash::Sha1, "sha1", 6, 30, 1765400000},
        {"JBSWY3DPEHPK3PXP", OtpHash::Sha1, "sha1", 6, 30, 1765400029},
        {"HXDMVJECJJWSRB3HWIZR4IFUGFTMXBOZ", OtpHash::Sha256, "sha256", 8, 60, 1234567890},
        {"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA", OtpHash::Sha256, "sha256", 7, 30, 2000000000},
        {"MZXW6YTBOI", OtpHash::Sha512, "sha512", 8, 45, 987654321},
        {"KRUGS4ZANFZSAYJAONSWG4TFOQQGW2LMN5XG2YLHMVZHGIDPMJYWK6LFMU", OtpHash::Sha512, "sha512", 6, 15, 1700000001},
        {"ORSXG5BAMVXGG33EMVZA", OtpHash::Sha1, "sha1", 7, 90, 31},
    };
    for (const Row& row : rows)
    {
        SecureString key;
        ASSERT_EQ(DecodeBase32(row.secret, key), Base32Error::None) << row.secret;
        const std::string expected =
            Output("oathtool --totp=" + std::string(row.mode) + " -b --digits=" + std::to_string(row.digits) +
                   " --time-step-size=" + std::to_string(row.period) + "s --now=@" + std::to_string(row.time) + " " +
                   row.secret);
        // Checks that oathtool printed exactly digits characters before comparing codes. An error
        // message or empty output then fails here rather than as a puzzling code mismatch.
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(row.digits)) << row.secret << ": " << expected;
        // The program's time, period and digit count go to ComputeTotp exactly as they went to
        // oathtool, so the two outputs must agree digit for digit.
        EXPECT_EQ(std::string_view(ComputeTotp(row.hash, key, row.digits, row.period, row.time).code), expected)
            << row.secret << " at " << row.time;
    }
}

} // namespace
} // namespace kavelmark
