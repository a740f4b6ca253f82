#pragma once

#include <cstdint>
#include <string_view>

#include "platform/SecureString.h"

namespace kavelmark
{

// The hashes a key URI may name for its HMAC.
enum class OtpHash
{
    Sha1,
    Sha256,
    Sha512,
};

// HMAC of `message` under `key` (RFC 2104) with the given hash, from Nettle's reviewed
// implementations: Crypto++ stays the Twofish library, and libsodium has no SHA-1, which most
// sites still use. The key state is wiped before the call returns.
SecureString OtpHmac(OtpHash hash, std::string_view key, std::string_view message);

} // namespace kavelmark
