/*
 * Checks Sha1 and Sha1Hex against fixed digests, and ParseSha1Hex on good and bad input. The
 * lengths 55 to 65 and 119 fall around the 64-byte block, where SHA-1 padding needs 9 more bytes.
 * So 55 bytes fit one block, and 56 bytes spill into a second. The million-byte message runs many
 * blocks through one call.
 */
#include <string>

#include <gtest/gtest.h>

#include "check/Sha1.h"

namespace kavelmark
{
namespace
{

// Digests from the FIPS 180 examples, the breached-password list's own example and, for the
// lengths around a block's padding, Python's hashlib.
TEST(Sha1Test, KnownDigests)
{
    const struct
    {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {"password", "5B471832015FA1C0345C6DCA049587F81D97175B"},
        {"B\xC3\xA4renh\xC3\xB6hle", "D88390AA887C37EE920F35376AD19464DF0C11DE"},
        {std::string(55, 'a'), "C1C8BBDC22796E28C0E15163D20899B65621D65A"},
        {std::string(56, 'a'), "C2DB330F6083854C99D4B5BFB6E8F29F201BE699"},
        {std::string(63, 'a'), "03F09F5B158A7A8CDAD920BDDC29B81C18A551F5"},
        {std::string(64, 'a'), "0098BA824B5C16427BD7A1122A5A442A25EC644D"},
        {std::string(65, 'a'), "11655326C708D70319BE2610E8A57D9A5B959D3B"},
        {std::string(119, 'a'), "EE971065AAA017E0632A8CA6C77BB3BF8B1DFC56"},
        {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    for (const auto& c : cases)
    {
        // Sha1Hex writes upper case, as the table does. Only the length is printed on failure,
        // since the longest message is a million bytes.
        EXPECT_EQ(Sha1Hex(Sha1(c.message)), c.digest) << "length " << c.message.size();
    }
}

TEST(Sha1Test, HexOfEitherCaseReadsBackAndOtherTextIsRefused)
{
    Sha1Digest digest{};
    ASSERT_TRUE(ParseSha1Hex("5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8", digest));
    EXPECT_EQ(Sha1Hex(digest), "5B471832015FA1C0345C6DCA049587F81D97175B");
    // Thirty-nine digits, one short of the forty a digest needs.
    EXPECT_FALSE(ParseSha1Hex("5BAA61E4C9B93F3F0682250B6CF8331B7EE68FD", digest));
    // Forty characters, but the last is not a hex digit.
    EXPECT_FALSE(ParseSha1Hex("5BAA61E4C9B93F3F0682250B6CF8331B7EE68FDG", digest));
}

} // namespace
} // namespace kavelmark
