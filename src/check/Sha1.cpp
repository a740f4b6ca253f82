/*
 * Computes SHA-1 in one pass over a string view. Bytes are gathered into Sha1State's 64-byte
 * block, and Compress folds each full block into the five hash words. The state wipes its block,
 * message schedule and hash words when it is destroyed at the end of Sha1. Sha1Hex and
 * ParseSha1Hex turn digests into and out of the 40-digit text the breach lists use.
 */
#include "check/Sha1.h"

#include <bit>
#include <cstring>

#include "platform/SecureMemory.h"

namespace kavelmark
{
namespace
{

struct Sha1State
{
    // SHA-1's standard initial hash values. w is the 80-word message schedule, and block holds the
    // bytes not yet compressed.
    std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    std::uint32_t w[80] = {};
    std::uint8_t block[64] = {};

    ~Sha1State()
    {
        WipeBytes(w, sizeof(w));
        WipeBytes(block, sizeof(block));
        WipeBytes(h, sizeof(h));
    }

    // Reads the block as 16 big-endian words and expands them to 80 by the rotate-by-one rule. It
    // runs 80 rounds in four groups of 20, each with its own mixing function and constant, then
    // adds the result into h.
    void Compress()
    {
        for (int i = 0; i < 16; ++i)
        {
            w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 | static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
                   static_cast<std::uint32_t>(block[4 * i + 2]) << 8 | static_cast<std::uint32_t>(block[4 * i + 3]);
        }
        for (int i = 16; i < 80; ++i)
        {
            w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        }
        std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i)
        {
            std::uint32_t f;
            std::uint32_t k;
            if (i < 20)
            {
                f = (b & c) | (~b & d);
                k = 0x5A827999u;
            }
            else if (i < 40)
            {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1u;
            }
            else if (i < 60)
            {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDCu;
            }
            else
            {
                f = b ^ c ^ d;
                k = 0xCA62C1D6u;
            }
            const std::uint32_t t = std::rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = std::rotl(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
};

// Accepts digits and either case of A to F, and returns -1 for anything else so the caller can
// reject the text.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
    {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

Sha1Digest Sha1(std::string_view message)
{
    Sha1State state;
    std::size_t used = 0;
    for (const char c : message)
    {
        state.block[used++] = static_cast<std::uint8_t>(c);
        if (used == 64)
        {
            state.Compress();
            used = 0;
        }
    }
    // Padding is a 0x80 byte, zeros up to byte 56, then the message length in bits as 8 big-endian
    // bytes. When fewer than 8 bytes remain after the 0x80, an extra zero-filled block is
    // compressed first. A 55-byte message fits in one final block; a 56-byte message needs two.
    state.block[used++] = 0x80;
    if (used > 56)
    {
        std::memset(state.block + used, 0, 64 - used);
        state.Compress();
        used = 0;
    }
    std::memset(state.block + used, 0, 56 - used);
    const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
    for (int i = 0; i < 8; ++i)
    {
        state.block[63 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    state.Compress();
    Sha1Digest digest{};
    for (int i = 0; i < 20; ++i)
    {
        // Each hash word gives four bytes, high byte first. Byte 5, for example, is h[1] shifted
        // right by 16.
        digest[i] = static_cast<std::uint8_t>(state.h[i / 4] >> (24 - 8 * (i % 4)));
    }
    return digest;
}

std::string Sha1Hex(const Sha1Digest& digest)
{
    // Upper-case digits, so the text matches how the lists write digests.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(40);
    for (const std::uint8_t byte : digest)
    {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

bool ParseSha1Hex(std::string_view hex, Sha1Digest& digest)
{
    if (hex.size() != 40)
    {
        return false;
    }
    // Bytes are written as they are parsed, so on a false return the digest may already hold the
    // bytes before the bad pair.
    for (std::size_t i = 0; i < 20; ++i)
    {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
        {
            return false;
        }
        digest[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

} // namespace kavelmark
