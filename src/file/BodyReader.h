#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "crypto/CipherEngine.h"
#include "file/RetryingFile.h"
#include "platform/SecureString.h"

namespace kavelmark
{

// The ciphertext is read in slices of this size, small enough to be still in the cache when
// it is decrypted.
constexpr std::size_t kBodySliceSize = 128 * 1024;

// A block handed along with each slice: the ciphertext block in front of the slice (zero for
// the first) on the way to its decryption, and whatever the decryption left in it on the way on.
using BodyBlock = std::array<unsigned char, CipherEngine::kBlockSize>;
// Decrypts a slice in place; offset is where it begins in the body. Called on any of the
// reading threads, several at once.
using SliceDecrypt =
    std::function<void(unsigned char* bytes, std::size_t length, std::uint64_t offset, BodyBlock& carry)>;
// Takes the slices' plaintext in order, on the caller's thread; false stops the reading.
using SliceConsume = std::function<bool(std::string_view plain, const BodyBlock& carry)>;

// Reads a body of length bytes from source and hands its plaintext to consume, in order, a
// slice at a time. Each slice is decrypted in place while it is still in the cache, so that
// each byte is read from the file once and nothing holds the whole body; a large body is
// decrypted on CipherEngine::DecryptThreadsFor threads, the caller's among them, while the
// caller's thread goes on reading. The slices are wiped memory and are wiped again before they
// are let go. False when the source ends before length bytes, or consume returns false;
// nothing more is read then.
bool ReadDecryptedSlices(ByteSource& source, std::uint64_t length, const SliceDecrypt& decrypt,
                         const SliceConsume& consume);

// The same for a CBC body (whole blocks; false otherwise).
bool ReadDecryptedBody(ByteSource& source, std::uint64_t length, const CbcDecryptor& cipher,
                       const std::function<bool(std::string_view)>& consume);

// How bodies are cut: slices of sliceSize bytes (whole blocks), on threads threads whatever the
// body's length, or on those DecryptThreadsFor gives when 0. For tests that need the slices'
// borders and several threads without bodies of megabytes; returns what was set before.
struct BodySlicing
{
    std::size_t sliceSize = kBodySliceSize;
    unsigned threads = 0;
};
BodySlicing SetBodySlicing(BodySlicing slicing);

} // namespace kavelmark
