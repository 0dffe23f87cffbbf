#include "viewer/iconimagedecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdint>
#include <cstdlib>

namespace viewer {

namespace {

std::uint32_t u32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t u16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

} // namespace

bool IconImageDecoder::isPng(const QByteArray& data) {
    return data.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8));
}

QImage IconImageDecoder::decode(const QByteArray& data) {
    return isPng(data) ? decodePng(data) : decodeBitmap(data);
}

QImage IconImageDecoder::decodePng(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxSide || size.height() > MaxSide) {
        return QImage();
    }
    QImage image = reader.read();
    // In place: a copy would be a fresh 256 KiB for a large icon, whose page faults cost more
    // than the conversion.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QImage IconImageDecoder::decodeBitmap(const QByteArray& data) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const qint64 size = data.size();
    if (size < 40) {
        return QImage();
    }
    const qint64 headerSize = u32(bytes);
    const std::int32_t width = std::int32_t(u32(bytes + 4));
    const std::int32_t fullHeight = std::int32_t(u32(bytes + 8));
    const int bitCount = u16(bytes + 14);
    const std::uint32_t compression = u32(bytes + 16);
    const std::uint32_t coloursUsed = u32(bytes + 32);
    if (headerSize < 40 || headerSize > size || compression != 0) {
        return QImage();
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) {
        return QImage();
    }
    // The height counts the colour rows and the mask rows.
    const qint64 height = std::llabs(qint64(fullHeight)) / 2;
    if (width < 1 || width > MaxSide || height < 1 || height > MaxSide) {
        return QImage();
    }
    qint64 paletteCount = 0;
    if (bitCount <= 8) {
        paletteCount = qint64(1) << bitCount;
        if (coloursUsed != 0 && coloursUsed < std::uint32_t(paletteCount)) {
            paletteCount = coloursUsed;
        }
    }
    const qint64 paletteOffset = headerSize;
    const qint64 colourStride = (qint64(width) * bitCount + 31) / 32 * 4;
    const qint64 maskStride = (qint64(width) + 31) / 32 * 4;
    const qint64 colourOffset = paletteOffset + paletteCount * 4;
    const qint64 maskOffset = colourOffset + colourStride * height;
    if (maskOffset > size) {
        return QImage();
    }
    // Some 32-bit images leave the mask out.
    const bool hasMask = maskOffset + maskStride * height <= size;

    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull()) {
        return image;
    }
    bool anyAlpha = false;
    for (qint64 y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const unsigned char* row = bytes + colourOffset + (height - 1 - y) * colourStride;
        const unsigned char* mask =
            hasMask ? bytes + maskOffset + (height - 1 - y) * maskStride : nullptr;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            QRgb colour;
            int alpha = 255;
            if (bitCount == 32) {
                const unsigned char* p = row + x * 4;
                alpha = p[3];
                anyAlpha = anyAlpha || alpha != 0;
                colour = qRgb(p[2], p[1], p[0]);
            } else if (bitCount == 24) {
                const unsigned char* p = row + x * 3;
                colour = qRgb(p[2], p[1], p[0]);
            } else {
                const qint64 bit = x * bitCount;
                const int shift = 8 - bitCount - int(bit % 8);
                const qint64 index = (row[bit / 8] >> shift) & ((1 << bitCount) - 1);
                if (index < paletteCount) {
                    const unsigned char* p = bytes + paletteOffset + index * 4;
                    colour = qRgb(p[2], p[1], p[0]);
                } else {
                    colour = qRgb(0, 0, 0);
                }
            }
            if (bitCount != 32 && mask && (mask[x / 8] >> (7 - x % 8)) & 1) {
                alpha = 0;
            }
            out[x] = (colour & 0x00FFFFFF) | (QRgb(alpha) << 24);
        }
    }
    // A 32-bit image whose alpha is all zero keeps its transparency in the mask.
    if (bitCount == 32 && !anyAlpha) {
        for (qint64 y = 0; y < height; ++y) {
            const unsigned char* mask =
                hasMask ? bytes + maskOffset + (height - 1 - y) * maskStride : nullptr;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
            for (qint64 x = 0; x < width; ++x) {
                const bool clear = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
                out[x] = (out[x] & 0x00FFFFFF) | (clear ? 0u : 0xFF000000u);
            }
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace viewer
