#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/SecureString.h"

namespace kavelmark
{

enum class QrReadError
{
    None,
    NoCode,       // the picture shows no QR code that can be read
    SeveralCodes, // more than one: which one the user means is not ours to guess
    BadImage,     // no pixels, or fewer bytes than width times height
};

// Reads the one QR code in an 8-bit grey picture (rows top to bottom, `width` bytes each,
// 0 black, 255 white) with zbar. The text is the code's bytes as written; on an error it is
// empty. zbar's own buffers are not wiped: the picture on screen showed the same secret.
QrReadError ReadQrCode(std::span<const std::uint8_t> grey, int width, int height, SecureString& text);

} // namespace kavelmark
