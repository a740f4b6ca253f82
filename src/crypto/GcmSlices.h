#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "crypto/Ghash.h"
#include "crypto/TwofishGcm.h"

namespace kavelmark
{

// Twofish-GCM decryption of a body cut into slices that several threads decrypt at once: the
// counter-mode keystream of a block depends on its place alone, and the GHASH of the whole is
// the slices' own sums, each multiplied by H to the power of the blocks after it. The result
// is GcmDecryptor's. Nothing decrypted may be used before Verify said true.
class GcmSliceDecryptor
{
public:
    using Sum = std::array<unsigned char, 16>;

    GcmSliceDecryptor(std::span<const unsigned char, GcmEncryptor::kKeySize> key,
                      std::span<const unsigned char, GcmEncryptor::kNonceSize> nonce, std::string_view associatedData,
                      bool useClmul = Ghash::ClmulAvailable());
    ~GcmSliceDecryptor();
    GcmSliceDecryptor(const GcmSliceDecryptor&) = delete;
    GcmSliceDecryptor& operator=(const GcmSliceDecryptor&) = delete;

    // Decrypts length bytes from in to out (the same or not overlapping) that lie offset bytes
    // into the body, offset a multiple of the block size; returns the slice's own GHASH sum
    // of its ciphertext. Only reads the key: any threads may call it at once; each calls
    // CbcDecryptor::WipeThreadStack before it ends.
    Sum DecryptSlice(const unsigned char* in, unsigned char* out, std::size_t length, std::uint64_t offset) const;

    // Takes a slice's sum into the body's, slices in the body's order without a gap; only the
    // last may end in a part block.
    void Fold(const Sum& sum, std::size_t length);

    // Whether the tag is the one of the associated data and every slice folded (compared in
    // constant time); call once, at the end.
    bool Verify(std::span<const unsigned char, GcmEncryptor::kTagSize> tag);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kavelmark
