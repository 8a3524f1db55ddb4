/*
 * Rebuilds an image from a resource. The resource holds a header of four native-order 32-bit words
 * (magic, width, height, QImage format) followed by four bytes a pixel, row after row. Any
 * mismatch gives a null image.
 */
#include "app/RawImage.h"

#include <QResource>

#include <cstdint>
#include <cstring>

QImage RawImage(const QString &resourcePath)
{
    const QResource resource(resourcePath);
    const QByteArray data = resource.uncompressedData();
    std::uint32_t header[4] = {};
    if (data.size() < qsizetype(sizeof header))
        return {};
    // Copying into an array avoids reading unaligned words straight from the buffer.
    std::memcpy(header, data.constData(), sizeof header);
    const auto [magic, width, height, format] = header;
    if (magic != 0x49525856u || width == 0 || height == 0 || width > 4096 || height > 4096
        || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32))
        return {};
    const qsizetype rowBytes = qsizetype(width) * 4;
    // The size must match exactly: a 2 by 3 image is 16 + 2 * 3 * 4 = 40 bytes.
    if (data.size() != qsizetype(sizeof header) + rowBytes * qsizetype(height))
        return {};
    QImage image(static_cast<int>(width), static_cast<int>(height), static_cast<QImage::Format>(format));
    const char *rows = data.constData() + sizeof header;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), rows + rowBytes * y, std::size_t(rowBytes));
    return image;
}
