/*
 * Decrypts a Twofish-GCM body slice by slice and checks its tag. The constructor absorbs the
 * associated data into State's running sum. DecryptSlice only reads State and can run on many
 * threads: it counter-mode decrypts one slice from its byte offset and returns that slice's GHASH,
 * started from zero. Fold then multiplies the running sum by H raised to the slice's block count
 * and XORs in the slice's sum, so slices must be folded in body order. Verify absorbs the lengths
 * block into a copy of that sum and XORs the mask onto it.
 */
#include "crypto/GcmSlices.h"

#include <algorithm>
#include <cstring>

#include <crypto++/misc.h>
#include <crypto++/twofish.h>

#include "crypto/CipherEngine.h"
#include "platform/SecureMemory.h"

namespace kavelmark
{
namespace
{

constexpr std::size_t kBlock = 16;
using Block = std::array<unsigned char, kBlock>;

// Encrypts one block and returns it as a field element, wiping the raw output on the stack.
GfBlock EncryptedBlock(const CryptoPP::Twofish::Encryption& cipher, const Block& in)
{
    Block out{};
    cipher.ProcessBlock(in.data(), out.data());
    const GfBlock value = GfFromBytes(out.data());
    WipeBytes(out.data(), out.size());
    return value;
}

} // namespace

struct GcmSliceDecryptor::State
{
    // Members are built in declaration order, so cipher exists before h uses it and h exists
    // before ghash takes it.
    State(std::span<const unsigned char, GcmEncryptor::kKeySize> key,
          std::span<const unsigned char, GcmEncryptor::kNonceSize> nonce, bool useClmul)
        : cipher(key.data(), key.size()), h(EncryptedBlock(cipher, Block{})), ghash(h, useClmul)
    {
        std::copy(nonce.begin(), nonce.end(), counter.begin());
        // Count 1 is used only for the tag's mask; the body's blocks start at 2.
        Block first = counter;
        first[kBlock - 1] = 1;
        mask = EncryptedBlock(cipher, first);
    }
    ~State()
    {
        WipeBytes(&h, sizeof(h));
        WipeBytes(&sum, sizeof(sum));
        WipeBytes(&mask, sizeof(mask));
        WipeBytes(&power, sizeof(power));
    }

    CryptoPP::Twofish::Encryption cipher;
    GfBlock h; // the hash key, the encrypted zero block
    Ghash ghash;
    Block counter{}; // the nonce; the last four bytes count the blocks
    GfBlock mask;    // the encrypted first counter, laid over the sum at the end
    GfBlock sum;     // of the associated data and the slices folded so far
    std::uint64_t aadLength = 0;
    std::uint64_t bodyLength = 0;
    std::uint64_t powerOf = 0; // the last H^n a fold needed: slices mostly have one length
    // The field's one, which is H^0 and matches powerOf 0.
    GfBlock power{0x8000000000000000ULL, 0};
};

GcmSliceDecryptor::GcmSliceDecryptor(std::span<const unsigned char, GcmEncryptor::kKeySize> key,
                                     std::span<const unsigned char, GcmEncryptor::kNonceSize> nonce,
                                     std::string_view associatedData, bool useClmul)
    : state_(std::make_unique<State>(key, nonce, useClmul))
{
    state_->aadLength = associatedData.size();
    // The sum starts at zero, so the associated data comes first and each slice folds onto it.
    state_->ghash.Absorb(state_->sum, reinterpret_cast<const unsigned char*>(associatedData.data()),
                         associatedData.size());
}

GcmSliceDecryptor::~GcmSliceDecryptor()
{
    // State goes first, so its destructor wipes H, sum, mask and power before the thread's stack
    // call.
    state_.reset();
    CbcDecryptor::WipeThreadStack();
}

GcmSliceDecryptor::Sum GcmSliceDecryptor::DecryptSlice(const unsigned char* in, unsigned char* out, std::size_t length,
                                                       std::uint64_t offset) const
{
    GfBlock sum;
    // Hashed before decrypting, because out may be in and the hash is over the ciphertext.
    state_->ghash.Absorb(sum, in, length);
    Block counter = state_->counter;
    // The first block of the body has the count 2; the count runs on modulo 2^32.
    auto count = static_cast<std::uint32_t>(offset / kBlock + 2);
    Block stream{};
    for (std::size_t done = 0; done < length; done += kBlock, ++count)
    {
        for (std::size_t i = 0; i < 4; ++i)
        {
            // Writes the count big-endian into the last four bytes.
            counter[kBlock - 1 - i] = static_cast<unsigned char>(count >> (8 * i));
        }
        if (length - done >= kBlock)
        {
            state_->cipher.ProcessAndXorBlock(counter.data(), in + done, out + done);
        }
        else
        {
            // For a final part block, only the keystream bytes that are needed are XORed.
            state_->cipher.ProcessBlock(counter.data(), stream.data());
            for (std::size_t i = done; i < length; ++i)
            {
                out[i] = static_cast<unsigned char>(in[i] ^ stream[i - done]);
            }
        }
    }
    WipeBytes(stream.data(), stream.size());
    Sum bytes{};
    GfToBytes(sum, bytes.data());
    return bytes;
}

void GcmSliceDecryptor::Fold(const Sum& sum, std::size_t length)
{
    // A part block counts as whole, because Absorb pads it. For example, length 40 gives 3.
    const std::uint64_t blocks = (length + kBlock - 1) / kBlock;
    // Slices are mostly the same length, so GfPower usually runs once.
    if (blocks != state_->powerOf)
    {
        state_->power = GfPower(state_->h, blocks);
        state_->powerOf = blocks;
    }
    const GfBlock slice = GfFromBytes(sum.data());
    // Gives sum·H^n ^ slice, the same value that absorbing the slice onto the running sum would
    // give.
    const GfBlock shifted = GfMultiply(state_->sum, state_->power);
    state_->sum = GfBlock{shifted.hi ^ slice.hi, shifted.lo ^ slice.lo};
    state_->bodyLength += length;
}

bool GcmSliceDecryptor::Verify(std::span<const unsigned char, GcmEncryptor::kTagSize> tag)
{
    // The last block holds the lengths in bits.
    Block lengths{};
    // Associated data length in the high half and body length in the low half, both in bits.
    GfToBytes(GfBlock{state_->aadLength * 8, state_->bodyLength * 8}, lengths.data());
    GfBlock sum = state_->sum;
    // Works on a copy, so the stored sum stays unchanged.
    state_->ghash.Absorb(sum, lengths.data(), lengths.size());
    Block expected{};
    GfToBytes(GfBlock{sum.hi ^ state_->mask.hi, sum.lo ^ state_->mask.lo}, expected.data());
    const bool same = CryptoPP::VerifyBufsEqual(expected.data(), tag.data(), tag.size());
    WipeBytes(expected.data(), expected.size());
    WipeBytes(&sum, sizeof(sum));
    return same;
}

} // namespace kavelmark
