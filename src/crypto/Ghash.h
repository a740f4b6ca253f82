#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kavelmark
{

// An element of GCM's field GF(2^128): a block's two halves, each read big-endian.
struct GfBlock
{
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
};

GfBlock GfFromBytes(const unsigned char* bytes);
void GfToBytes(const GfBlock& value, unsigned char* bytes);

// The product in GCM's bit order, bit by bit in constant time; for the few products outside
// the bulk of the data.
GfBlock GfMultiply(const GfBlock& a, const GfBlock& b);
// h to the power n (h^0 is the field's one).
GfBlock GfPower(const GfBlock& h, std::uint64_t n);

// GHASH under one hash key H. Only read once made, so that several threads may sum slices of
// one body at once; the key's powers are wiped when it goes.
class Ghash
{
public:
    // With the processor's carry-less multiply where it has one; false forces the portable
    // product, for tests of it.
    explicit Ghash(const GfBlock& h, bool useClmul = ClmulAvailable());
    ~Ghash();
    Ghash(const Ghash&) = delete;
    Ghash& operator=(const Ghash&) = delete;

    // Runs the sum on over data: y = (y ^ X1)·H, then (y ^ X2)·H and so on, a last part block
    // padded with zero bytes.
    void Absorb(GfBlock& y, const unsigned char* data, std::size_t length) const;

    static bool ClmulAvailable();

private:
    // H, H^2, H^3, H^4: four blocks are multiplied at once and reduced once.
    std::array<GfBlock, 4> powers_;
    bool clmul_;
};

} // namespace kavelmark
