/*
 * Checks that BodyWriter puts a head and an encrypted body onto a sink. The body is fed in uneven
 * parts through a callback that scrambles each byte by its place in the body. The sink must
 * receive the head as it was, then the scrambled body, padded or not. Every encryption call but
 * the last must cover whole 16-byte blocks. Every sink write but the last must be one whole piece
 * taken from 4096-aligned memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "file/BodyWriter.h"
#include "file/FileError.h"

namespace kavelmark
{
namespace
{

constexpr std::size_t kPiece = BodyWriter::kPieceSize;

// Keeps everything written in order, together with each write's size and whether its pointer was
// 4096-aligned. It always answers kFileOk, so these cases never take a failure path.
class RecordingSink final : public ByteSink
{
public:
    int Write(const char* data, std::size_t size) override
    {
        bytes.append(data, size);
        writes.push_back(size);
        // Indexed like writes, so aligned[i] belongs to writes[i].
        aligned.push_back(reinterpret_cast<std::uintptr_t>(data) % 4096 == 0);
        return kFileOk;
    }
    std::string bytes;
    std::vector<std::size_t> writes;
    std::vector<bool> aligned;
};

// Stands in for a cipher: a byte's value and its place in the body decide its "ciphertext",
// so that a byte encrypted twice, skipped or moved shows.
std::string Scrambled(std::string_view plain, std::size_t from)
{
    std::string out(plain);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        // XOR with a value that depends on the position. Applying it twice at one offset gives the
        // plaintext back, and applying it at a wrong offset gives other bytes, so the final
        // comparison fails in either case.
        out[i] = static_cast<char>(out[i] ^ static_cast<char>((from + i) * 131 + 7));
    }
    return out;
}

TEST(BodyWriterTest, PiecesLieAtWholePiecesOfTheFileAndEveryByteIsEncryptedOnce)
{
    struct Case
    {
        const char* name;
        std::size_t head;
        std::size_t body;
        bool pad;
    };
    // The piece edge falls in different places. With head 72, a body of kPiece - 72 fills exactly
    // one piece, and kPiece - 71 puts one byte into the second. Heads of 64, 101 and 0 move the
    // start off and onto block borders.
    const Case cases[] = {
        {"empty body, padded", 72, 0, true},
        {"a piece less the head, padded", 72, kPiece - 72, true},
        {"a piece less the head, not padded", 72, kPiece - 72, false},
        {"one byte into the second piece", 72, kPiece - 71, true},
        {"a block short of two pieces", 72, 2 * kPiece - 72 - 16, true},
        {"three pieces and some, head of whole blocks", 64, 3 * kPiece + 1000, true},
        {"three pieces and some, odd head", 101, 3 * kPiece + 999, false},
        {"no head", 0, 2 * kPiece, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string head(c.head, 'H');
        std::string body;
        for (std::size_t i = 0; i < c.body; ++i)
        {
            body.push_back(static_cast<char>(i % 251));
        }
        RecordingSink sink;
        // The offset the next callback starts at. This matches the body only if the writer
        // encrypts consecutive bytes in body order.
        std::size_t encrypted = 0;
        std::vector<std::size_t> calls;
        BodyWriter writer(
            sink,
            [&](unsigned char* bytes, std::size_t length)
            {
                const std::string scrambled = Scrambled({reinterpret_cast<char*>(bytes), length}, encrypted);
                std::copy(scrambled.begin(), scrambled.end(), bytes);
                encrypted += length;
                calls.push_back(length);
            },
            head);
        // Fed in uneven parts, as records come.
        for (std::size_t at = 0; at < body.size();)
        {
            // Because 77 is a multiple of 7, at % 7 stays at 300 % 7 = 6 after the first part. So
            // the first part has 300 bytes and each later one 77, or whatever is left.
            const std::size_t part = std::min<std::size_t>(at % 7 == 0 ? 300 : 77, body.size() - at);
            writer.Append(std::string_view(body).substr(at, part));
            at += part;
        }
        ASSERT_EQ(writer.Finish(c.pad), kFileOk);

        // Padding: one to sixteen zero bytes up to whole blocks.
        std::string plain = body;
        if (c.pad)
        {
            // 16 - size % 16 is never 0. An empty body gets 16 zero bytes, one of 100 bytes gets
            // 12, and one of whole blocks gets a full extra block.
            plain.append(16 - body.size() % 16, '\0');
        }
        // The head comes first and is left as it was, so it never passes through the callback, and
        // the body is scrambled from offset 0.
        EXPECT_TRUE(sink.bytes == head + Scrambled(plain, 0));
        for (std::size_t i = 0; i + 1 < calls.size(); ++i)
        {
            EXPECT_EQ(calls[i] % 16, 0u) << "call " << i;
        }
        // Every write but the last is a whole piece, from memory aligned for the page cache.
        for (std::size_t i = 0; i + 1 < sink.writes.size(); ++i)
        {
            // The head counts toward the first piece, because the sink's bytes are the head
            // followed by the body.
            EXPECT_EQ(sink.writes[i], kPiece) << "write " << i;
            EXPECT_TRUE(sink.aligned[i]) << "write " << i;
        }
    }
}

} // namespace
} // namespace kavelmark
