/*
 * Decodes RFC 4648 base32 text, padded or not, into bytes at five bits per character.
 */
#include "otp/Base32.h"

#include <cstdint>

namespace kavelmark
{

namespace
{

int Base32Digit(char c)
{
    if (c >= 'A' && c <= 'Z')
    {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z')
    {
        return c - 'a';
    }
    if (c >= '2' && c <= '7')
    {
        return c - '2' + 26;
    }
    return -1;
}

} // namespace

Base32Error DecodeBase32(std::string_view text, SecureString& bytes)
{
    bytes.clear();
    std::size_t end = text.find('=');
    if (end != std::string_view::npos)
    {
        // Padding runs to the end and fills the last group of eight, nothing more.
        if (text.find_first_not_of('=', end) != std::string_view::npos)
        {
            return Base32Error::BadCharacter;
        }
        // Padded text fills whole groups of eight and holds fewer than eight '=': "MY======" has
        // size 8 and six pad characters.
        if (text.size() % 8 != 0 || text.size() - end >= 8)
        {
            return Base32Error::BadLength;
        }
        text = text.substr(0, end);
    }
    bytes.reserve(text.size() * 5 / 8);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text)
    {
        const int digit = Base32Digit(c);
        if (digit < 0)
        {
            WipeBytes(&buffer, sizeof buffer);
            bytes.clear();
            return Base32Error::BadCharacter;
        }
        // Only the low unread bits matter, so bits shifted out of the top are harmless: "MY" gives
        // 12, then 12*32+24 = 408 with 10 bits; 408 >> 2 is 102, the byte 'f', and two low bits
        // are left over and ignored.
        buffer = (buffer << 5) | static_cast<std::uint32_t>(digit);
        bits += 5;
        if (bits >= 8)
        {
            bits -= 8;
            bytes.push_back(static_cast<char>((buffer >> bits) & 0xFFu));
        }
    }
    WipeBytes(&buffer, sizeof buffer);
    // Characters in the last group: 2, 4, 5 and 7 end a byte; 1, 3 and 6 cannot.
    const std::size_t rest = text.size() % 8;
    if (rest == 1 || rest == 3 || rest == 6)
    {
        bytes.clear();
        return Base32Error::BadLength;
    }
    return Base32Error::None;
}

} // namespace kavelmark
