#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <string_view>

#include "file/RetryingFile.h"
#include "platform/SecureString.h"
#include "store/PasswordStore.h"

namespace kavelmark
{

// Encrypts the body as it is made and hands it on in pieces, so that neither the whole
// plaintext nor the whole ciphertext is ever held, and each piece is written while it is still
// in the cache. The file's unencrypted head goes in front of the first piece, so that every
// piece but the last lies at a whole piece's place in the file, from page-aligned memory: what
// RetryingFile::WriteUncached writes past the page cache.
class BodyWriter
{
public:
    // Encrypts a piece in place; every piece but the last is whole cipher blocks.
    using Encrypt = std::function<void(unsigned char* bytes, std::size_t length)>;

    BodyWriter(ByteSink& sink, Encrypt encrypt, std::string_view head);

    void Append(std::string_view bytes);

    // Writes the body of the store: the save time in the body pattern, the record count, then
    // each record as its length and text. Walks exactly as many elements as the store counts;
    // false when the list ends early or goes on past the count (what was walked is written).
    bool AppendStore(const PasswordStore& store, const std::tm& saveTime);

    // Writes the rest, padded with zero bytes to whole blocks (one to sixteen bytes) when asked.
    // 0 or the cause code of the first failed write; after a failure nothing more is written.
    int Finish(bool pad);

    // Large enough that each write's own cost vanishes; smaller pieces cost more than they
    // gain in the cache.
    static constexpr std::size_t kPieceSize = 1024 * 1024;

private:
    // Where the piece is full: the blocks encrypted must be whole, so it runs past kPieceSize
    // by as much as the piece's ready bytes (head or ciphertext carried over) are past a block.
    std::size_t Limit() const;
    void Flush();

    ByteSink& sink_;
    Encrypt encrypt_;
    // A piece and up to two blocks more: the part of a block past the piece, and the padding.
    SecureString piece_;
    // The bytes at the start of the piece that are ready to be written as they are.
    std::size_t ready_ = 0;
    std::size_t used_ = 0;
    int error_ = 0;
};

} // namespace kavelmark
