// Build tool: make_raw_image IN.png OUT.raw
// Decodes a PNG once, at build time, into the form that RawImage() reads back without any
// image decoder: a header (magic "VXRI", width, height, QImage format, each a 32-bit number in
// the machine's order) and then the rows, each exactly width * 4 bytes.
#include <QFile>
#include <QImage>

#include <cstdint>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_raw_image IN.png OUT.raw\n");
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) {
        std::fprintf(stderr, "make_raw_image: cannot read %s\n", argv[1]);
        return 1;
    }
    // What the PNG reader gives: RGB32 for an opaque picture, ARGB32 for one with alpha.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
        std::fprintf(
            stderr, "make_raw_image: %s decodes to format %d, not RGB32 or ARGB32\n", argv[1], int(image.format()));
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "make_raw_image: cannot write %s\n", argv[2]);
        return 1;
    }
    const std::uint32_t header[4] = {0x49525856u /* "VXRI" */, std::uint32_t(image.width()),
        std::uint32_t(image.height()), std::uint32_t(image.format())};
    bool written = out.write(reinterpret_cast<const char *>(header), sizeof header) == qint64(sizeof header);
    const qint64 rowBytes = qint64(image.width()) * 4;
    for (int y = 0; written && y < image.height(); ++y)
        written = out.write(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes) == rowBytes;
    if (!written || !out.flush()) {
        std::fprintf(stderr, "make_raw_image: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
