/*
 * Gathers plaintext into a piece of kPieceSize bytes, encrypts it and writes it to the sink. Bytes
 * before ready_ are never passed to encrypt_ again: at first they are the head's remainder, and
 * after a flush they are ciphertext carried past the piece. Limit makes each encrypted span whole
 * blocks. Flush writes exactly one piece and moves the overflow to the front. Finish optionally
 * pads, then encrypts and writes the rest. The first sink error stops all later encryption and
 * writing, and Finish returns it.
 */
#include "file/BodyWriter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "crypto/CipherEngine.h"
#include "file/LittleEndian.h"
#include "file/PasswordFile.h"

namespace kavelmark
{

namespace
{
constexpr std::size_t kBlock = CipherEngine::kBlockSize;
static_assert(BodyWriter::kPieceSize % kBlock == 0);
static_assert(BodyWriter::kPieceSize % RetryingFile::kUncachedAlignment == 0);
} // namespace

BodyWriter::BodyWriter(ByteSink& sink, Encrypt encrypt, std::string_view head)
    : sink_(sink), encrypt_(std::move(encrypt))
{
    // Room past the piece, because Limit reaches up to kPieceSize + 15.
    piece_.resize(kPieceSize + 2 * kBlock);
    // A head longer than a piece goes on at once; what is left of it starts the first piece.
    const std::size_t whole = head.size() - head.size() % kPieceSize;
    if (whole != 0)
    {
        // Any error here stops all later encryption and writing.
        error_ = sink_.Write(head.data(), whole);
    }
    head.remove_prefix(whole);
    std::memcpy(piece_.data(), head.data(), head.size());
    // The head's remainder is not encrypted. Encryption starts at ready_.
    ready_ = used_ = head.size();
}

std::size_t BodyWriter::Limit() const
{
    // Makes Limit − ready_ a multiple of the block. For example, with ready_ = 20, Limit is
    // kPieceSize + 4 and the span is kPieceSize − 16.
    return kPieceSize + ready_ % kBlock;
}

void BodyWriter::Append(std::string_view bytes)
{
    while (!bytes.empty())
    {
        const std::size_t taken = std::min(Limit() - used_, bytes.size());
        std::memcpy(piece_.data() + used_, bytes.data(), taken);
        used_ += taken;
        bytes.remove_prefix(taken);
        if (used_ == Limit())
        {
            Flush();
        }
    }
}

bool BodyWriter::AppendStore(const PasswordStore& store, const std::tm& saveTime)
{
    const std::size_t count = store.GetCount();
    Append(PasswordFile::FormatTimestamp(saveTime, PasswordFile::kBodyPattern));
    std::string length;
    AppendU32(length, static_cast<std::uint32_t>(count));
    Append(length);
    std::size_t walked = 0;
    auto position = store.GetHeadPosition();
    for (; position && walked < count; position = store.GetNextPosition(position), ++walked)
    {
        const SecureString& text = store.GetAt(position);
        const auto size = static_cast<std::uint32_t>(text.size());
        // Strictly greater, so the fast path never reaches Limit and never needs a flush.
        if (Limit() - used_ > 4 + text.size())
        {
            // Most records fit in the piece whole: straight in, without a copy of the length.
            char* at = piece_.data() + used_;
            for (int i = 0; i < 4; ++i)
            {
                // Low byte first.
                at[i] = static_cast<char>(size >> (8 * i) & 0xFF);
            }
            std::memcpy(at + 4, text.data(), text.size());
            used_ += 4 + text.size();
            continue;
        }
        length.clear();
        AppendU32(length, size);
        Append(length);
        Append(text);
    }
    // False if the list ends before count items, or still has items after count.
    return walked == count && !position;
}

int BodyWriter::Finish(bool pad)
{
    if (pad)
    {
        // Pads only the bytes after ready_, which are the ones encrypt_ will see.
        const std::size_t padded = ready_ + CipherEngine::PaddedLength(used_ - ready_);
        std::memset(piece_.data() + used_, 0, padded - used_);
        used_ = padded;
    }
    if (error_ == 0)
    {
        encrypt_(reinterpret_cast<unsigned char*>(piece_.data() + ready_), used_ - ready_);
        // A whole piece apart from the rest, so that only the rest is copied on its way.
        const std::size_t whole = used_ >= kPieceSize ? kPieceSize : 0;
        if (whole != 0)
        {
            error_ = sink_.Write(piece_.data(), whole);
        }
        if (error_ == 0 && used_ > whole)
        {
            error_ = sink_.Write(piece_.data() + whole, used_ - whole);
        }
    }
    // Clears the positions. The first error is returned and stays set.
    ready_ = used_ = 0;
    return error_;
}

void BodyWriter::Flush()
{
    if (error_ == 0)
    {
        encrypt_(reinterpret_cast<unsigned char*>(piece_.data() + ready_), used_ - ready_);
        error_ = sink_.Write(piece_.data(), kPieceSize);
    }
    // The ciphertext past the piece begins the next one.
    ready_ = used_ - kPieceSize;
    std::memmove(piece_.data(), piece_.data() + kPieceSize, ready_);
    used_ = ready_;
}

} // namespace kavelmark
