/*
 * Arithmetic in GCM's field GF(2^128), plus the GHASH sum. Blocks become two big-endian 64-bit
 * halves. GfMultiply multiplies bit by bit with masks instead of branches, and GfPower squares and
 * multiplies. Ghash keeps H through H^4. Its Absorb uses the carry-less path only when that path
 * is compiled (x86-64), was asked for at construction and is supported by the processor. In every
 * other case it runs the portable loop with H alone.
 */
#include "crypto/Ghash.h"

#include <algorithm>
#include <cstring>

#include "platform/SecureMemory.h"

#if defined(__x86_64__)
#include <immintrin.h>
// Only x86-64 gets the carry-less path. On any other target, ClmulAvailable is false.
#define KAVELMARK_GHASH_CLMUL 1
#endif

namespace kavelmark
{
namespace
{

constexpr std::size_t kBlock = 16;

std::uint64_t LoadBigEndian(const unsigned char* bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
    {
        // For example, bytes 01 02 … 08 give 0x0102030405060708.
        value = (value << 8) | bytes[i];
    }
    return value;
}

void StoreBigEndian(std::uint64_t value, unsigned char* bytes)
{
    for (int i = 7; i >= 0; --i)
    {
        bytes[i] = static_cast<unsigned char>(value);
        value >>= 8;
    }
}

void AbsorbPortable(const GfBlock& h, GfBlock& y, const unsigned char* data, std::size_t length)
{
    for (std::size_t offset = 0; offset < length; offset += kBlock)
    {
        std::array<unsigned char, kBlock> block{};
        // The zero-initialised block pads a final part block with zero bytes.
        std::memcpy(block.data(), data + offset, std::min(kBlock, length - offset));
        const GfBlock x = GfFromBytes(block.data());
        y = GfMultiply(GfBlock{y.hi ^ x.hi, y.lo ^ x.lo}, h);
        WipeBytes(block.data(), block.size());
    }
}

#ifdef KAVELMARK_GHASH_CLMUL

// The carry-less way of Intel's white paper on GCM: the blocks byte-reversed, so that a field
// element is one 128-bit number whose bits run the other way round; the 256-bit product is
// shifted left by one and reduced modulo x^128 + x^7 + x^2 + x + 1.
struct Wide
{
    __m128i low;
    __m128i high;
};

[[gnu::target("pclmul,sse4.1")]] __m128i ToRegister(const GfBlock& value)
{
    // Puts hi in the upper 64 bits and lo in the lower.
    return _mm_set_epi64x(static_cast<long long>(value.hi), static_cast<long long>(value.lo));
}

[[gnu::target("pclmul,sse4.1")]] GfBlock FromRegister(__m128i value)
{
    return GfBlock{static_cast<std::uint64_t>(_mm_extract_epi64(value, 1)),
                   static_cast<std::uint64_t>(_mm_extract_epi64(value, 0))};
}

[[gnu::target("pclmul,sse4.1")]] __m128i LoadReversed(const unsigned char* bytes)
{
    // _mm_set_epi8 lists the highest byte first, so result byte 0 takes input byte 15. The
    // register then holds the same hi/lo halves that GfFromBytes reads.
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), reverse);
}

[[gnu::target("pclmul,sse4.1")]] void MultiplyInto(Wide& sum, __m128i a, __m128i b)
{
    const __m128i low = _mm_clmulepi64_si128(a, b, 0x00);
    const __m128i high = _mm_clmulepi64_si128(a, b, 0x11);
    // Four 64×64 products. The two cross terms are split across the halves, and the results are
    // XORed into sum, so several products share one Reduce.
    const __m128i middle = _mm_xor_si128(_mm_clmulepi64_si128(a, b, 0x10), _mm_clmulepi64_si128(a, b, 0x01));
    sum.low = _mm_xor_si128(sum.low, _mm_xor_si128(low, _mm_slli_si128(middle, 8)));
    sum.high = _mm_xor_si128(sum.high, _mm_xor_si128(high, _mm_srli_si128(middle, 8)));
}

[[gnu::target("pclmul,sse4.1")]] __m128i Reduce(Wide product)
{
    __m128i low = product.low;
    __m128i high = product.high;
    // Shift the 256 bits left by one: the bits come reflected.
    __m128i lowCarry = _mm_srli_epi32(low, 31);
    __m128i highCarry = _mm_srli_epi32(high, 31);
    low = _mm_slli_epi32(low, 1);
    high = _mm_slli_epi32(high, 1);
    const __m128i across = _mm_srli_si128(lowCarry, 12);
    highCarry = _mm_slli_si128(highCarry, 4);
    lowCarry = _mm_slli_si128(lowCarry, 4);
    low = _mm_or_si128(low, lowCarry);
    high = _mm_or_si128(_mm_or_si128(high, highCarry), across);
    // First phase of the reduction.
    __m128i t = _mm_xor_si128(_mm_xor_si128(_mm_slli_epi32(low, 31), _mm_slli_epi32(low, 30)), _mm_slli_epi32(low, 25));
    // Bits pushed out of the lanes, taken up in the second phase.
    const __m128i rest = _mm_srli_si128(t, 4);
    t = _mm_slli_si128(t, 12);
    low = _mm_xor_si128(low, t);
    // Second phase.
    __m128i u = _mm_xor_si128(_mm_xor_si128(_mm_srli_epi32(low, 1), _mm_srli_epi32(low, 2)), _mm_srli_epi32(low, 7));
    u = _mm_xor_si128(u, rest);
    low = _mm_xor_si128(low, u);
    return _mm_xor_si128(high, low);
}

[[gnu::target("pclmul,sse4.1")]] void AbsorbClmul(const std::array<GfBlock, 4>& powers, GfBlock& y,
                                                  const unsigned char* data, std::size_t length)
{
    const __m128i h1 = ToRegister(powers[0]);
    const __m128i h2 = ToRegister(powers[1]);
    const __m128i h3 = ToRegister(powers[2]);
    const __m128i h4 = ToRegister(powers[3]);
    __m128i sum = ToRegister(y);
    std::size_t offset = 0;
    // Runs only while four whole blocks remain, with one reduction per four blocks.
    for (; offset + 4 * kBlock <= length; offset += 4 * kBlock)
    {
        // ((((y ^ X1)H ^ X2)H ^ X3)H ^ X4)H = (y ^ X1)H^4 ^ X2 H^3 ^ X3 H^2 ^ X4 H.
        Wide product{_mm_setzero_si128(), _mm_setzero_si128()};
        MultiplyInto(product, _mm_xor_si128(sum, LoadReversed(data + offset)), h4);
        MultiplyInto(product, LoadReversed(data + offset + kBlock), h3);
        MultiplyInto(product, LoadReversed(data + offset + 2 * kBlock), h2);
        MultiplyInto(product, LoadReversed(data + offset + 3 * kBlock), h1);
        sum = Reduce(product);
    }
    // Blocks left after the four-block loop go one at a time, zero-padded, times H.
    for (; offset < length; offset += kBlock)
    {
        std::array<unsigned char, kBlock> block{};
        std::memcpy(block.data(), data + offset, std::min(kBlock, length - offset));
        Wide product{_mm_setzero_si128(), _mm_setzero_si128()};
        MultiplyInto(product, _mm_xor_si128(sum, LoadReversed(block.data())), h1);
        sum = Reduce(product);
        WipeBytes(block.data(), block.size());
    }
    y = FromRegister(sum);
}

#endif

} // namespace

GfBlock GfFromBytes(const unsigned char* bytes)
{
    return GfBlock{LoadBigEndian(bytes), LoadBigEndian(bytes + 8)};
}

void GfToBytes(const GfBlock& value, unsigned char* bytes)
{
    StoreBigEndian(value.hi, bytes);
    StoreBigEndian(value.lo, bytes + 8);
}

GfBlock GfMultiply(const GfBlock& a, const GfBlock& b)
{
    // The field's first bit is the highest of the first byte; x times v is a right shift.
    GfBlock z;
    GfBlock v = b;
    for (int i = 0; i < 128; ++i)
    {
        const std::uint64_t word = i < 64 ? a.hi : a.lo;
        // take is all ones or zero, so the bit of a selects without a branch.
        const std::uint64_t take = 0 - ((word >> (63 - (i % 64))) & 1);
        z.hi ^= v.hi & take;
        z.lo ^= v.lo & take;
        // Multiplying v by x shifts it right. If a bit falls off the end, the reduction constant
        // is XORed into the top.
        const std::uint64_t carry = 0 - (v.lo & 1);
        v.lo = (v.lo >> 1) | (v.hi << 63);
        v.hi = (v.hi >> 1) ^ (0xe100000000000000ULL & carry);
    }
    return z;
}

GfBlock GfPower(const GfBlock& h, std::uint64_t n)
{
    // Starts at the field's one, so n = 0 gives one. For example, n = 5 (binary 101) multiplies in
    // h and h^4.
    GfBlock result{0x8000000000000000ULL, 0};
    GfBlock square = h;
    for (; n != 0; n >>= 1)
    {
        if ((n & 1) != 0)
        {
            result = GfMultiply(result, square);
        }
        square = GfMultiply(square, square);
    }
    return result;
}

// Asking for the carry-less path takes effect only where the processor reports support.
Ghash::Ghash(const GfBlock& h, bool useClmul) : clmul_(useClmul && ClmulAvailable())
{
    powers_[0] = h;
    // All four powers are built even when the portable path uses only H.
    for (std::size_t i = 1; i < powers_.size(); ++i)
    {
        powers_[i] = GfMultiply(powers_[i - 1], h);
    }
}

Ghash::~Ghash()
{
    WipeBytes(powers_.data(), sizeof(powers_));
}

void Ghash::Absorb(GfBlock& y, const unsigned char* data, std::size_t length) const
{
#ifdef KAVELMARK_GHASH_CLMUL
    if (clmul_)
    {
        AbsorbClmul(powers_, y, data, length);
        return;
    }
#endif
    AbsorbPortable(powers_[0], y, data, length);
}

// Checked at runtime, because the functions above are compiled for pclmul and sse4.1 whatever the
// build's baseline is.
bool Ghash::ClmulAvailable()
{
#ifdef KAVELMARK_GHASH_CLMUL
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#else
    return false;
#endif
}

} // namespace kavelmark
