#include "ui/QrImage.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "platform/SecureMemory.h"

namespace kavelmark
{

QrReadError ReadQrCodeInImage(const QImage& image, SecureString& text)
{
    text.clear();
    if (image.isNull())
    {
        return QrReadError::BadImage;
    }
    // Transparent parts of a screenshot count as white, as they show on a light page.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    const QImage grey = flat.convertToFormat(QImage::Format_Grayscale8);
    const auto width = static_cast<std::size_t>(grey.width());
    const auto height = static_cast<std::size_t>(grey.height());
    // The rows without the padding that QImage keeps at their ends.
    std::vector<std::uint8_t> pixels(width * height);
    for (std::size_t y = 0; y < height; ++y)
    {
        const uchar* row = grey.constScanLine(static_cast<int>(y));
        std::copy(row, row + width, pixels.begin() + static_cast<std::ptrdiff_t>(y * width));
    }
    const QrReadError error = ReadQrCode(pixels, grey.width(), grey.height(), text);
    WipeBytes(pixels.data(), pixels.size());
    return error;
}

} // namespace kavelmark
