/*
 * Tests the mapping between cp1252 bytes and Unicode. They cover code points, UTF-8 text, the
 * per-byte UTF-8 table and the way back, which returns nullopt for anything cp1252 cannot hold.
 * The last test uses the FreedBlockWatch hooks to show that Cp1252ToUtf8 leaves the text in a
 * freed heap block. Cp1252ToUtf8Secret's SecureString leaves none.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/Cp1252.h"
#include "platform/FreedBlockWatch.h"

namespace kavelmark
{
namespace
{

// All 256 bytes, the five undefined ones among them, must come back unchanged after UTF-8 and
// back.
TEST(Cp1252, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
    {
        all.push_back(static_cast<char>(b));
    }
    // Utf8ToCp1252 returns an optional, empty when the text cannot be held.
    const auto back = Utf8ToCp1252(Cp1252ToUtf8(all));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, all);
}

TEST(Cp1252, MapsTheSpecialBytes)
{
    struct Case
    {
        unsigned char byte;
        char32_t codePoint;
        const char* utf8;
    };
    // From the cp1252 code chart.
    const Case cases[] = {
        {0x80, U'\u20AC', "\xE2\x82\xAC"}, // euro sign
        {0x81, 0x0081, "\xC2\x81"},        // undefined: same code point
        {0x8D, 0x008D, "\xC2\x8D"},
        {0x8F, 0x008F, "\xC2\x8F"},
        {0x90, 0x0090, "\xC2\x90"},
        {0x9D, 0x009D, "\xC2\x9D"},
        {0x8A, U'\u0160', "\xC5\xA0"},
        {0x99, U'\u2122', "\xE2\x84\xA2"}, // trade mark sign
        {0x9F, U'\u0178', "\xC5\xB8"},
        {0xA0, U'\u00A0', "\xC2\xA0"},
        {0xDC, U'\u00DC', "\xC3\x9C"}, // Latin-1 range is identity
        {0xE4, U'\u00E4', "\xC3\xA4"},
        {0xFF, U'\u00FF', "\xC3\xBF"},
        {'A', U'A', "A"},
        {0x7F, 0x007F, "\x7F"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(Cp1252ToCodePoint(c.byte), c.codePoint);
        // CodePointToCp1252 returns an int, −1 for a code point without a byte, so the byte
        // compares through int promotion.
        EXPECT_EQ(CodePointToCp1252(c.codePoint), c.byte);
        EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
        EXPECT_EQ(Cp1252ToUtf8Secret(std::string(1, static_cast<char>(c.byte))), c.utf8);
        // Each table entry holds up to a few UTF-8 bytes plus their count; only the first size
        // bytes count.
        const Utf8OfByte& entry = Cp1252Utf8Table()[c.byte];
        EXPECT_EQ(std::string(entry.bytes.data(), entry.size), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), std::string(1, static_cast<char>(c.byte)));
    }
}

// The table must equal what AppendUtf8 makes of each byte's code point. Converting all 256 bytes
// at once must equal their pieces joined.
TEST(Cp1252, TableAgreesWithTheCodePointOfEveryByte)
{
    std::string all;
    std::string expected;
    for (int b = 0; b < 256; ++b)
    {
        SCOPED_TRACE(b);
        std::string utf8;
        AppendUtf8(utf8, Cp1252ToCodePoint(static_cast<unsigned char>(b)));
        const Utf8OfByte& entry = Cp1252Utf8Table()[static_cast<std::size_t>(b)];
        EXPECT_EQ(std::string(entry.bytes.data(), entry.size), utf8);
        all.push_back(static_cast<char>(b));
        expected += utf8;
    }
    EXPECT_EQ(Cp1252ToUtf8(all), expected);
}

// Each text below must give nullopt, never a replacement character. U+0080 is refused even though
// 0x81 maps to itself, because its byte already means the euro sign.
TEST(Cp1252, RefusesWhatItCannotHoldInsteadOfReplacing)
{
    const char* refused[] = {
        "\xC4\x80",         // U+0100, not in cp1252
        "a\xE2\x82\xAD",    // U+20AD next to the euro sign
        "\xC2\x80",         // U+0080: its byte means the euro sign
        "\xF0\x9F\x94\x91", // outside the Basic Multilingual Plane
        "\xC3",             // truncated sequence
        "\x9C",             // stray continuation byte
        "\xC3\x28",         // lead byte without continuation
        "\xC0\xAF",         // overlong '/'
        "\xE0\x80\xAF",     // overlong '/'
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xFF",
    };
    for (const char* text : refused)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(Utf8ToCp1252(text), std::nullopt);
    }
    EXPECT_EQ(CodePointToCp1252(0x0100), -1);
    EXPECT_EQ(CodePointToCp1252(0x0080), -1);
}

TEST(Cp1252, EmptyAndPlainText)
{
    EXPECT_EQ(Cp1252ToUtf8Secret(""), "");
    EXPECT_EQ(Cp1252ToUtf8Secret("Gr\xFC\xDF"
                                 "e \x80"
                                 "5\x9F"),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC"
              "5\xC5\xB8");
    // Empty input gives an empty string, not nullopt: comparing the optional with std::string()
    // needs a value.
    EXPECT_EQ(Utf8ToCp1252(""), std::string());
    EXPECT_EQ(Utf8ToCp1252("Gr\xC3\xBC\xC3\x9F"
                           "e \xE2\x82\xAC"),
              std::string("Gr\xFC\xDF"
                          "e \x80"));
}

TEST(Cp1252, SecretTextIsNeverLeftInOrdinaryMemory)
{
    // Longer than any short-string buffer, so that a std::string on the way would be a heap block.
    const std::string_view cp1252 = "Kennwort \x80\x99 f\xFCr die Gr\xFC\xDF"
                                    "e \x8A\x9F und mehr";
    const std::string_view utf8 = "Kennwort \xE2\x82\xAC\xE2\x84\xA2 f\xC3\xBCr die Gr\xC3\xBC\xC3\x9F"
                                  "e \xC5\xA0\xC5\xB8 und mehr";

    // The watch sees the text in a freed block of an ordinary string.
    testing::WatchFreedBlocksFor(utf8);
    {
        // A plain std::string; at the end of its scope its block is freed with the text still
        // inside, which the watch must see.
        const std::string plain = Cp1252ToUtf8(cp1252);
        EXPECT_EQ(plain.size(), utf8.size());
    }
    EXPECT_TRUE(testing::FreedBlockHeldText());

    testing::WatchFreedBlocksFor(utf8);
    {
        // The same text in a SecureString must leave no freed block holding it.
        const SecureString secret = Cp1252ToUtf8Secret(cp1252);
        EXPECT_TRUE(std::string_view(secret) == utf8);
    }
    EXPECT_FALSE(testing::FreedBlockHeldText());
    // An empty text stops the watch, so later frees are no longer searched.
    testing::WatchFreedBlocksFor({});
}

} // namespace
} // namespace kavelmark
