#include "otp/qr/QrReader.h"

#include <zbar.h>

namespace kavelmark
{

// zbar's C interface, which it declares in a namespace of its own for C++.
using namespace zbar;

namespace
{

// zbar's C objects, each released by its own call.
struct Scanner
{
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    ~Scanner()
    {
        zbar_image_scanner_destroy(scanner);
    }
};
struct Image
{
    zbar_image_t* image = zbar_image_create();
    ~Image()
    {
        zbar_image_destroy(image);
    }
};

} // namespace

QrReadError ReadQrCode(std::span<const std::uint8_t> grey, int width, int height, SecureString& text)
{
    text.clear();
    if (width <= 0 || height <= 0 || grey.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    {
        return QrReadError::BadImage;
    }
    Scanner scanner;
    // Only QR codes: a bar code beside one is not a second key.
    zbar_image_scanner_set_config(scanner.scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // The bytes as written: zbar would otherwise guess a character set and convert from it,
    // turning UTF-8 into other characters.
    zbar_image_scanner_set_config(scanner.scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    Image image;
    zbar_image_set_format(image.image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // zbar only reads the pixels; no cleanup function, as the caller owns them.
    zbar_image_set_data(image.image, grey.data(),
                        static_cast<unsigned long>(width) * static_cast<unsigned long>(height), nullptr);
    const int found = zbar_scan_image(scanner.scanner, image.image);
    if (found <= 0)
    {
        return QrReadError::NoCode;
    }
    if (found > 1)
    {
        return QrReadError::SeveralCodes;
    }
    const zbar_symbol_t* symbol = zbar_image_first_symbol(image.image);
    text.assign(zbar_symbol_get_data(symbol), zbar_symbol_get_data_length(symbol));
    return QrReadError::None;
}

} // namespace kavelmark
