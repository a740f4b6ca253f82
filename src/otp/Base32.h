#pragma once

#include <string_view>

#include "platform/SecureString.h"

namespace kavelmark
{

enum class Base32Error
{
    None,
    // A character outside A-Z and 2-7 (either case), or text after the padding.
    BadCharacter,
    // A length no encoder writes (1, 3 or 6 characters in the last group), or padding that
    // does not fill the group to eight.
    BadLength,
};

// Decodes base32 (the standard alphabet of RFC 4648) into bytes. Letters may be of either
// case and the "=" padding may be left out, as the key URIs of sites write it; spaces are not
// accepted here (the caller decides what a user may type). Unused low bits of the last
// character are ignored, as authenticator apps ignore them: sites that draw random characters
// leave them set. On an error `bytes` is empty.
Base32Error DecodeBase32(std::string_view text, SecureString& bytes);

} // namespace kavelmark
