#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "crypto/GcmSlices.h"
#include "crypto/Ghash.h"
#include "crypto/TwofishGcm.h"
#include "support/TwofishGcmVectors.h"

namespace kavelmark
{
namespace
{

using testing::Parts;
using testing::PartsOf;
constexpr std::size_t kBlock = 16;

std::vector<unsigned char> Sample(std::size_t length, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(length);
    for (unsigned char& byte : bytes)
    {
        byte = static_cast<unsigned char>(random());
    }
    return bytes;
}

// What the library's GCM makes of the plaintext: the serial answer.
Parts SerialParts(std::size_t length, std::uint32_t seed)
{
    Parts parts;
    parts.key = Sample(32, seed);
    parts.nonce = Sample(12, seed + 1);
    parts.aad = Sample(41 + seed % 60, seed + 2);
    parts.plaintext = Sample(length, seed + 3);
    parts.ciphertext = parts.plaintext;
    GcmEncryptor encryptor(testing::Key(parts), testing::Nonce(parts), testing::AsText(parts.aad));
    encryptor.Encrypt(parts.ciphertext.data(), parts.ciphertext.size());
    const GcmEncryptor::Tag tag = encryptor.Finish();
    parts.tag.assign(tag.begin(), tag.end());
    return parts;
}

// Decrypts the ciphertext cut at the given byte offsets (whole blocks, ascending), each slice
// on a thread of its own, and folds the sums in order; plain gets the plaintext.
bool DecryptInSlices(const Parts& parts, const std::vector<std::size_t>& cuts, bool clmul,
                     std::vector<unsigned char>& plain)
{
    GcmSliceDecryptor cipher(testing::Key(parts), testing::Nonce(parts), testing::AsText(parts.aad), clmul);
    plain.assign(parts.ciphertext.size(), 0);
    std::vector<std::size_t> borders = {0};
    borders.insert(borders.end(), cuts.begin(), cuts.end());
    borders.push_back(parts.ciphertext.size());
    std::vector<GcmSliceDecryptor::Sum> sums(borders.size() - 1);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k + 1 < borders.size(); ++k)
    {
        threads.emplace_back(
            [&, k]
            {
                sums[k] = cipher.DecryptSlice(parts.ciphertext.data() + borders[k], plain.data() + borders[k],
                                              borders[k + 1] - borders[k], borders[k]);
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (std::size_t k = 0; k + 1 < borders.size(); ++k)
    {
        cipher.Fold(sums[k], borders[k + 1] - borders[k]);
    }
    return cipher.Verify(std::span<const unsigned char, 16>(parts.tag.data(), 16));
}

// No cut, one cut at every block border, two at every pair of neighbouring borders, and one
// at every block.
std::vector<std::vector<std::size_t>> CutsNearEveryBorder(std::size_t length)
{
    const std::size_t blocks = (length + kBlock - 1) / kBlock;
    std::vector<std::vector<std::size_t>> cutSets = {{}};
    std::vector<std::size_t> everyBlock;
    for (std::size_t k = 1; k < blocks; ++k)
    {
        cutSets.push_back({k * kBlock});
        if (k + 1 < blocks)
        {
            cutSets.push_back({k * kBlock, (k + 1) * kBlock});
        }
        everyBlock.push_back(k * kBlock);
    }
    cutSets.push_back(everyBlock);
    return cutSets;
}

TEST(GcmSlicesTest, SlicesOnThreadsGiveTheKnownAnswersWithEitherProduct)
{
    for (bool clmul : {true, false})
    {
        for (const testing::Vector& vector : testing::kGcmVectors)
        {
            const Parts parts = PartsOf(vector);
            for (const std::vector<std::size_t>& cuts : CutsNearEveryBorder(parts.ciphertext.size()))
            {
                std::vector<unsigned char> plain;
                EXPECT_TRUE(DecryptInSlices(parts, cuts, clmul, plain))
                    << vector.source << ", " << cuts.size() << " cuts, carry-less " << clmul;
                EXPECT_EQ(plain, parts.plaintext) << vector.source << ", " << cuts.size() << " cuts";
            }
        }
    }
}

TEST(GcmSlicesTest, SlicesOfOneTwoThreeAndManyBlocksMatchTheSerialMode)
{
    // Whole blocks and part blocks at the end; the long ones pass the four blocks the carry-less
    // sum takes at once.
    const std::size_t lengths[] = {1, 15, 16, 17, 32, 33, 48, 47, 49, 64, 65, 100 * kBlock + 9, 257 * kBlock};
    std::uint32_t seed = 7;
    for (std::size_t length : lengths)
    {
        const Parts parts = SerialParts(length, seed++);
        for (bool clmul : {true, false})
        {
            std::vector<std::vector<std::size_t>> cutSets = CutsNearEveryBorder(length);
            if (length > 40 * kBlock)
            {
                // Every border of a long body: the cuts around slices of 8 and 64 blocks.
                cutSets = {{}, {8 * kBlock}, {7 * kBlock, 8 * kBlock, 9 * kBlock}};
                for (std::size_t slice : {8u, 64u})
                {
                    std::vector<std::size_t> even;
                    for (std::size_t at = slice * kBlock; at < length; at += slice * kBlock)
                    {
                        even.push_back(at);
                    }
                    cutSets.push_back(even);
                }
            }
            for (const std::vector<std::size_t>& cuts : cutSets)
            {
                std::vector<unsigned char> plain;
                EXPECT_TRUE(DecryptInSlices(parts, cuts, clmul, plain))
                    << length << " bytes, " << cuts.size() << " cuts";
                EXPECT_EQ(plain, parts.plaintext) << length << " bytes, " << cuts.size() << " cuts";
            }
        }
    }
}

TEST(GcmSlicesTest, AFlippedByteInAnySliceOrTheTagIsRefused)
{
    const std::size_t length = 20 * kBlock + 5;
    const Parts parts = SerialParts(length, 99);
    const std::vector<std::size_t> cuts = {4 * kBlock, 5 * kBlock, 12 * kBlock, 20 * kBlock};
    for (bool clmul : {true, false})
    {
        std::vector<unsigned char> plain;
        ASSERT_TRUE(DecryptInSlices(parts, cuts, clmul, plain));
        // The first, last and a middle byte of every slice, and the tag.
        std::vector<std::size_t> flips;
        std::vector<std::size_t> borders = {0, 4 * kBlock, 5 * kBlock, 12 * kBlock, 20 * kBlock, length};
        for (std::size_t k = 0; k + 1 < borders.size(); ++k)
        {
            flips.insert(flips.end(), {borders[k], (borders[k] + borders[k + 1]) / 2, borders[k + 1] - 1});
        }
        for (std::size_t at : flips)
        {
            Parts changed = parts;
            changed.ciphertext[at] ^= 0x04;
            EXPECT_FALSE(DecryptInSlices(changed, cuts, clmul, plain)) << "byte " << at;
        }
        Parts changed = parts;
        changed.tag[15] ^= 0x80;
        EXPECT_FALSE(DecryptInSlices(changed, cuts, clmul, plain)) << "tag";
        changed = parts;
        changed.aad[0] ^= 0x01;
        EXPECT_FALSE(DecryptInSlices(changed, cuts, clmul, plain)) << "associated data";
    }
}

// The bulk product against the field's definition, on random elements and on x (0x40..: the
// second bit) times the element with the lowest bit, which wraps around into the reduction.
TEST(GcmSlicesTest, CarryLessSumsEqualTheBitwiseProduct)
{
    if (!Ghash::ClmulAvailable())
    {
        GTEST_SKIP() << "no carry-less multiply on this processor";
    }
    std::mt19937_64 random(2026);
    for (int round = 0; round < 50; ++round)
    {
        const GfBlock h{random(), random()};
        const std::vector<unsigned char> data = Sample(1 + static_cast<std::size_t>(random() % 200), round);
        GfBlock viaClmul{random(), random()};
        GfBlock bitwise = viaClmul;
        Ghash(h, true).Absorb(viaClmul, data.data(), data.size());
        Ghash(h, false).Absorb(bitwise, data.data(), data.size());
        EXPECT_EQ(viaClmul.hi, bitwise.hi) << round;
        EXPECT_EQ(viaClmul.lo, bitwise.lo) << round;
    }
    // x · x^127 = x^128 = x^7 + x^2 + x + 1: the bits 0xe1 at the front.
    const GfBlock x{0x4000000000000000ULL, 0};
    const GfBlock x127{0, 1};
    const GfBlock product = GfMultiply(x, x127);
    EXPECT_EQ(product.hi, 0xe100000000000000ULL);
    EXPECT_EQ(product.lo, 0u);
}

} // namespace
} // namespace kavelmark
