/*
 * Tests ReadQrCode on grey pictures drawn from QR codes that the external qrencode tool makes, and
 * skips every test when qrencode is missing. Encode turns qrencode's text drawing into pixels, and
 * Beside places two pictures next to each other. The tests check that texts read back byte for
 * byte, that blank, striped, half-erased and double pictures are refused with the output emptied,
 * and that a bad size is refused. A last test checks that a key read from a picture and parsed by
 * ParseTotpUri gives oathtool's codes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "otp/Totp.h"
#include "otp/TotpUri.h"
#include "otp/qr/QrReader.h"

namespace kavelmark
{
namespace
{

// Reads the output in binary chunks with fread and keeps every newline, because Encode splits the
// drawing into rows on them.
std::string Output(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        {
            output.append(buffer, n);
        }
        pclose(pipe);
    }
    return output;
}

bool Installed(const char* tool)
{
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// A grey picture, 0 black and 255 white.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The code qrencode draws for text (its text drawing: "##" a dark module, two spaces a light
// one, a line per row), each module four pixels square.
Picture Encode(const std::string& text)
{
    // Puts the text in single quotes and turns each inner quote into '\'' (close, escaped quote,
    // reopen). Text with spaces, ampersands or quotes, such as the third sample, then reaches
    // qrencode as one argument.
    std::string quoted = "'";
    for (char c : text)
    {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    quoted += "'";
    // -m 4 asks qrencode for a margin four modules wide around the code.
    const std::string drawing = Output("qrencode -t ASCII -m 4 -o - " + quoted);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < drawing.size();)
    {
        const std::size_t end = drawing.find('\n', start);
        lines.push_back(drawing.substr(start, end - start));
        // A last line without a newline gives npos, which ends the loop after taking the rest of
        // the text.
        start = end == std::string::npos ? drawing.size() : end + 1;
    }
    constexpr int kScale = 4;
    Picture picture;
    picture.height = static_cast<int>(lines.size()) * kScale;
    for (const std::string& line : lines)
    {
        // Two characters stand for one module, so the widest line sets the width. For example, a
        // 58-character line gives 29 modules, which is 116 pixels.
        picture.width = std::max(picture.width, static_cast<int>(line.size() / 2) * kScale);
    }
    // Everything starts white, so only dark modules need writing, and short lines leave white at
    // their ends.
    picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), 255);
    for (std::size_t row = 0; row < lines.size(); ++row)
    {
        for (std::size_t module = 0; module * 2 < lines[row].size(); ++module)
        {
            // Only the first character of each pair is looked at.
            if (lines[row][module * 2] != '#')
            {
                continue;
            }
            for (int y = 0; y < kScale; ++y)
            {
                for (int x = 0; x < kScale; ++x)
                {
                    // The pixel row is row*4+y and the column is module*4+x, laid out row-major.
                    const std::size_t at =
                        (row * kScale + static_cast<std::size_t>(y)) * static_cast<std::size_t>(picture.width) +
                        module * kScale + static_cast<std::size_t>(x);
                    picture.pixels[at] = 0;
                }
            }
        }
    }
    return picture;
}

// Two pictures beside each other on white.
Picture Beside(const Picture& left, const Picture& right)
{
    Picture both;
    both.width = left.width + right.width;
    both.height = std::max(left.height, right.height);
    both.pixels.assign(static_cast<std::size_t>(both.width * both.height), 255);
    for (int y = 0; y < both.height; ++y)
    {
        for (int x = 0; x < both.width; ++x)
        {
            // Each column takes its pixels from whichever picture covers it. Rows below the
            // shorter picture stay white.
            const Picture& from = x < left.width ? left : right;
            const int fx = x < left.width ? x : x - left.width;
            if (y < from.height)
            {
                both.pixels[static_cast<std::size_t>(y * both.width + x)] =
                    from.pixels[static_cast<std::size_t>(y * from.width + fx)];
            }
        }
    }
    return both;
}

class QrReaderTest : public testing::Test
{
protected:
    // GTEST_SKIP in SetUp skips the test body as well.
    void SetUp() override
    {
        if (!Installed("qrencode"))
        {
            GTEST_SKIP() << "qrencode is not installed";
        }
    }
};

TEST_F(QrReaderTest, ReadsBackWhatQrencodeWrote)
{
    const std::string texts[] = {
        "otpauth://totp/Example:alice@google.com?secret=JBFHX9CSUMMI2IFV&issuer=Example",
        "otpauth://totp/"
        "M%C3%BCller?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQ"
        "OJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&algorithm=SHA512&digits=8",
        "M\xC3\xBCller & S\xC3\xB6hne: 'quoted' text",
    };
    for (const std::string& text : texts)
    {
        const Picture picture = Encode(text);
        ASSERT_GT(picture.width, 0) << text;
        SecureString read;
        EXPECT_EQ(ReadQrCode(picture.pixels, picture.width, picture.height, read), QrReadError::None) << text;
        EXPECT_EQ(std::string_view(read), text);
    }
}

TEST_F(QrReaderTest, RefusesAPictureWithNoneOrTwoCodes)
{
    Picture blank;
    blank.width = 200;
    blank.height = 120;
    blank.pixels.assign(200 * 120, 255);
    // Stripes like a bar code, which is not a QR code.
    Picture stripes = blank;
    // Vertical bars two pixels wide every six pixels, from column 20 to 179 and rows 10 to 109.
    for (int x = 20; x < 180; x += 6)
    {
        for (int y = 10; y < 110; ++y)
        {
            stripes.pixels[static_cast<std::size_t>(y * 200 + x)] = 0;
            stripes.pixels[static_cast<std::size_t>(y * 200 + x + 1)] = 0;
        }
    }
    const Picture two =
        Beside(Encode("otpauth://totp/a?secret=JBFHX9CSUMMI2IFV"), Encode("otpauth://totp/b?secret=MZXW6YTBOI"));
    // A code cut in half.
    Picture half = Encode("otpauth://totp/a?secret=JBFHX9CSUMMI2IFV");
    // The buffer is row-major, so whitening its second half erases the bottom rows of the code.
    std::fill(half.pixels.begin() + static_cast<std::ptrdiff_t>(half.pixels.size() / 2), half.pixels.end(), 255);

    const std::pair<const Picture*, QrReadError> cases[] = {
        {&blank, QrReadError::NoCode},
        {&stripes, QrReadError::NoCode},
        {&half, QrReadError::NoCode},
        {&two, QrReadError::SeveralCodes},
    };
    for (const auto& [picture, error] : cases)
    {
        // Starts with text in it, to show that each refusal leaves the output empty.
        SecureString read("left over");
        EXPECT_EQ(ReadQrCode(picture->pixels, picture->width, picture->height, read), error);
        EXPECT_TRUE(read.empty());
    }
    SecureString read;
    // A zero width, then a buffer of 100 pixels where 200x120 are declared.
    EXPECT_EQ(ReadQrCode(blank.pixels, 0, 120, read), QrReadError::BadImage);
    EXPECT_EQ(ReadQrCode(std::span(blank.pixels).first(100), 200, 120, read), QrReadError::BadImage);
}

// From a picture to the code on the screen, against oathtool for the same secret and time.
TEST_F(QrReaderTest, ACodeFromAPictureMatchesOathtool)
{
    if (!Installed("oathtool"))
    {
        GTEST_SKIP() << "oathtool is not installed";
    }
    const char* const secret = "HXDMVJECJJWSRB3HWIZR4IFUGFTMXBOZ";
    const Picture picture =
        Encode(std::string("otpauth://totp/ACME:john?secret=") + secret + "&algorithm=SHA256&digits=8&period=60");
    SecureString read;
    ASSERT_EQ(ReadQrCode(picture.pixels, picture.width, picture.height, read), QrReadError::None);
    TotpUri uri;
    ASSERT_EQ(ParseTotpUri(read, uri), TotpUriError::None);
    // The two times are 61 seconds apart with a 60-second period, so they fall in different steps
    // and give two separate comparisons.
    for (const std::int64_t time : {1765400000LL, 1765400061LL})
    {
        std::string expected = Output("oathtool --totp=sha256 -b --digits=8 --time-step-size=60s --now=@" +
                                      std::to_string(time) + " " + secret);
        // This Output keeps newlines, so the trailing ones are removed before comparing.
        expected.erase(expected.find_last_not_of('\n') + 1);
        EXPECT_EQ(std::string_view(ComputeTotp(uri.hash, uri.key, uri.digits, uri.period, time).code), expected);
    }
}

} // namespace
} // namespace kavelmark
