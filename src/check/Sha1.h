#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavelmark
{

// SHA-1, only to look a password up in the published lists of breached passwords, which are
// keyed by it; it protects nothing here. Its working state is wiped after every digest.
using Sha1Digest = std::array<std::uint8_t, 20>;

Sha1Digest Sha1(std::string_view message);

// The 40 upper-case hex digits of a digest, as the lists write them.
std::string Sha1Hex(const Sha1Digest& digest);

// A digest from 40 hex digits of either case; false when the text is not one.
bool ParseSha1Hex(std::string_view hex, Sha1Digest& digest);

} // namespace kavelmark
