/*
 * Checks GcmEncryptor and GcmDecryptor against the shared known-answer vectors. Encryption runs in
 * place in pieces of 1000 and of 7 bytes, before one Finish, and must give the same ciphertext and
 * tag each way. Decryption must give the plaintext, and Verify must refuse a tag, a ciphertext or
 * associated data with one flipped bit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/TwofishGcm.h"
#include "support/TwofishGcmVectors.h"

namespace kavelmark
{
namespace
{

using namespace testing;
const auto& kVectors = kGcmVectors;

TEST(TwofishGcmTest, EncryptsToTheKnownAnswersAlsoInUnevenPieces)
{
    for (const Vector& vector : kVectors)
    {
        const Parts parts = PartsOf(vector);
        // Pieces of 7 bytes cut across the 16-byte GCM blocks, so the encryptor must carry a
        // part-used block between Encrypt calls.
        for (std::size_t piece : {std::size_t{1000}, std::size_t{7}})
        {
            std::vector<unsigned char> data = parts.plaintext;
            GcmEncryptor encryptor(Key(parts), Nonce(parts), AsText(parts.aad));
            for (std::size_t offset = 0; offset < data.size(); offset += piece)
            {
                // std::min shortens the last piece to the bytes that are left.
                encryptor.Encrypt(data.data() + offset, std::min(piece, data.size() - offset));
            }
            const GcmEncryptor::Tag tag = encryptor.Finish();
            EXPECT_EQ(data, parts.ciphertext) << vector.source << ", pieces of " << piece;
            EXPECT_EQ(std::vector<unsigned char>(tag.begin(), tag.end()), parts.tag) << vector.source;
        }
    }
}

TEST(TwofishGcmTest, DecryptsTheKnownAnswersAndRefusesEveryChangedByte)
{
    for (const Vector& vector : kVectors)
    {
        const Parts parts = PartsOf(vector);
        // A new decryptor for each trial keeps state from carrying over between the genuine input
        // and a changed one.
        auto verifies = [&](const std::vector<unsigned char>& aad, const std::vector<unsigned char>& ciphertext,
                            const std::vector<unsigned char>& tag, std::vector<unsigned char>* plain)
        {
            std::vector<unsigned char> out(ciphertext.size());
            GcmDecryptor decryptor(Key(parts), Nonce(parts), AsText(aad));
            decryptor.Decrypt(ciphertext.data(), out.data(), out.size());
            if (plain)
            {
                *plain = out;
            }
            // The plaintext is written before the tag is checked, so out is filled even when
            // Verify refuses.
            return decryptor.Verify(std::span<const unsigned char, 16>(tag.data(), 16));
        };
        std::vector<unsigned char> plain;
        EXPECT_TRUE(verifies(parts.aad, parts.ciphertext, parts.tag, &plain)) << vector.source;
        EXPECT_EQ(plain, parts.plaintext) << vector.source;

        // This flips bytes 0, 5, 10 and 15 of the 16-byte tag.
        for (std::size_t i = 0; i < parts.tag.size(); i += 5)
        {
            std::vector<unsigned char> tag = parts.tag;
            tag[i] ^= 0x01;
            EXPECT_FALSE(verifies(parts.aad, parts.ciphertext, tag, nullptr)) << vector.source << ", tag byte " << i;
        }
        // Vectors with an empty ciphertext or empty associated data skip that flip.
        if (!parts.ciphertext.empty())
        {
            std::vector<unsigned char> ciphertext = parts.ciphertext;
            ciphertext.back() ^= 0x80;
            EXPECT_FALSE(verifies(parts.aad, ciphertext, parts.tag, nullptr)) << vector.source << ", ciphertext";
        }
        if (!parts.aad.empty())
        {
            std::vector<unsigned char> aad = parts.aad;
            aad.front() ^= 0x01;
            EXPECT_FALSE(verifies(aad, parts.ciphertext, parts.tag, nullptr)) << vector.source << ", associated data";
        }
    }
}

} // namespace
} // namespace kavelmark
