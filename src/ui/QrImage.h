#pragma once

#include "otp/qr/QrReader.h"

class QImage;

namespace kavelmark
{

// Reads the one QR code of a picture (a file or a screenshot on the clipboard) through the
// reader of the otp room, which takes 8-bit grey pixels. The grey copy is wiped after.
QrReadError ReadQrCodeInImage(const QImage& image, SecureString& text);

} // namespace kavelmark
