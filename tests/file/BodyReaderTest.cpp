/*
 * Checks ReadDecryptedBody, which reads a CBC body of a given length from a ByteSource. It
 * decrypts the body with a CbcDecryptor and passes the plaintext in slices to a consumer, which
 * returns false to stop. Results must match testing::StandardCbc for lengths around kBodySliceSize
 * and CipherEngine::kParallelFrom, with 1, 2, 3 and 8 decrypt threads. Reading must stop at the
 * end of the body. A source that ends early, a length of part blocks, or a consumer that stops
 * must make the call return false. TearDown sets the thread count back with 0, so one test's
 * setting does not carry into the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "FileTestSupport.h"
#include "file/BodyReader.h"
#include "support/StandardCbc.h"

namespace kavelmark
{
namespace
{

using testing::MemoryFile;

constexpr std::size_t kBlock = CipherEngine::kBlockSize;
const std::string kPassword = "Kennwort";

std::string Sample(std::size_t length)
{
    return testing::DistinctBytes(length);
}

std::string StandardCbc(const std::string& plain)
{
    return testing::StandardCbc(plain, kPassword);
}

// The consumer captures text by reference, so text must outlive the reading. It always returns
// true, so the reading never stops early.
std::function<bool(std::string_view)> Into(std::string& text)
{
    text.clear();
    return [&text](std::string_view piece)
    {
        text.append(piece);
        return true;
    };
}

class BodyReaderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        CipherEngine::SetDecryptThreads(0);
    }
};

TEST_F(BodyReaderTest, EveryLengthAroundTheSliceAndThreadBordersDecryptsAsStandardCbc)
{
    const std::size_t slice = kBodySliceSize;
    const std::size_t parallel = CipherEngine::kParallelFrom;
    // Lengths one block below, at and above each slice and parallel border, plus bodies that end
    // part-way through a slice.
    const std::size_t lengths[] = {kBlock,
                                   2 * kBlock,
                                   3 * kBlock,
                                   slice - kBlock,
                                   slice,
                                   slice + kBlock,
                                   2 * slice,
                                   parallel - kBlock,
                                   parallel,
                                   parallel + kBlock,
                                   parallel + slice + 3 * kBlock,
                                   3 * parallel + 5 * kBlock};
    for (unsigned threads : {1u, 2u, 3u, 8u})
    {
        CipherEngine::SetDecryptThreads(threads);
        for (std::size_t length : lengths)
        {
            const std::string plain = Sample(length);
            // The four bytes after the body must still be unread afterwards.
            MemoryFile file(StandardCbc(plain) + "tail");
            std::string decrypted;
            const CbcDecryptor cipher(kPassword);
            ASSERT_TRUE(ReadDecryptedBody(file, length, cipher, Into(decrypted))) << length << " on " << threads;
            EXPECT_TRUE(decrypted == plain) << length << " on " << threads;
            EXPECT_EQ(file.Remaining(), 4u) << "reads no further than the body";
        }
    }
}

TEST_F(BodyReaderTest, ASourceEndingEarlyOrABodyOfPartBlocksIsNotRead)
{
    for (unsigned threads : {1u, 2u})
    {
        CipherEngine::SetDecryptThreads(threads);
        const CbcDecryptor cipher(kPassword);
        const std::size_t length = 2 * CipherEngine::kParallelFrom;
        // Remaining() says more than Read() gives: a file that shrinks while it is read.
        class Shrinking final : public ByteSource
        {
        public:
            explicit Shrinking(std::size_t size) : size_(size)
            {
            }
            std::size_t Read(char* buffer, std::size_t size) override
            {
                // After three slices, each read gives at most 7 bytes while Remaining still claims
                // the full size. So a short read, not Remaining, has to reveal the missing data.
                const std::size_t count = std::min(size, given_ < kBodySliceSize * 3 ? size : std::size_t{7});
                std::fill_n(buffer, count, 'c');
                given_ += count;
                return count;
            }
            std::uint64_t Remaining() const override
            {
                return size_ - std::min(given_, size_);
            }

        private:
            std::size_t size_;
            std::size_t given_ = 0;
        } shrinking(length);
        std::string decrypted;
        EXPECT_FALSE(ReadDecryptedBody(shrinking, length, cipher, Into(decrypted))) << threads;

        MemoryFile shortFile(std::string(100, 'c'));
        // The length asks for more bytes than the 100 the source holds.
        EXPECT_FALSE(ReadDecryptedBody(shortFile, 112, cipher, Into(decrypted))) << "longer than the source";
        MemoryFile partBlock(std::string(100, 'c'));
        EXPECT_FALSE(ReadDecryptedBody(partBlock, 40, cipher, Into(decrypted))) << "not whole blocks";

        // A consumer that has seen enough stops the reading at that slice.
        MemoryFile large(std::string(length, 'c'));
        std::size_t slices = 0;
        // The consumer accepts the first slice and refuses the second, so reading stops and the
        // call reports false.
        EXPECT_FALSE(ReadDecryptedBody(large, length, cipher, [&](std::string_view) { return ++slices < 2; }));
        EXPECT_EQ(slices, 2u);
        // Reading may run ahead of the consumer by at most 2 × 2 × threads slices; with 2 threads
        // that is 8 slices.
        EXPECT_GE(large.Remaining(), length - 2 * 2 * threads * kBodySliceSize) << "stops reading soon after";
    }
}

} // namespace
} // namespace kavelmark
