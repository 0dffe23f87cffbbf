#include "search/packedthumbnail.h"

#include <QBuffer>
#include <QImageWriter>

namespace search {

namespace {

constexpr int Quality = 75;

QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(Quality);
    return writer.write(image) ? bytes : QByteArray();
}

// The length of a JPEG's headers up to the start of its image data (the end of the SOS
// segment), or 0.
qsizetype headerLength(const QByteArray& jpeg) {
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        const qsizetype length = qsizetype(static_cast<unsigned char>(jpeg[at + 2])) << 8 |
                                 static_cast<unsigned char>(jpeg[at + 3]);
        at += 2 + length;
        if (marker == 0xDA) {
            return at <= jpeg.size() ? at : 0;
        }
    }
    return 0;
}

// The headers every thumbnail of the thumbnail size has in common (the same size, quality and
// tables): about 600 bytes that are kept once, not with every thumbnail.
const QByteArray& sharedHeader() {
    static const QByteArray header = [] {
        QImage reference(90, 60, QImage::Format_RGB32);
        reference.fill(Qt::black);
        const QByteArray jpeg = jpegOf(reference);
        return jpeg.left(headerLength(jpeg));
    }();
    return header;
}

// The first byte of a packed thumbnail: whether the shared header was left out.
constexpr char WithoutHeader = 0;
constexpr char Whole = 1;

} // namespace

QByteArray PackedThumbnail::pack(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    const QByteArray jpeg = jpegOf(image);
    if (jpeg.isEmpty()) {
        return {};
    }
    const QByteArray& header = sharedHeader();
    QByteArray packed;
    if (!header.isEmpty() && jpeg.startsWith(header)) {
        packed.reserve(1 + jpeg.size() - header.size());
        packed.append(WithoutHeader).append(QByteArrayView(jpeg).sliced(header.size()));
    } else {
        packed.reserve(1 + jpeg.size());
        packed.append(Whole).append(jpeg);
    }
    return packed;
}

QImage PackedThumbnail::unpack(const QByteArray& packed) {
    if (packed.size() < 2) {
        return {};
    }
    const QByteArrayView rest = QByteArrayView(packed).sliced(1);
    if (packed[0] == WithoutHeader) {
        return QImage::fromData(sharedHeader() + rest.toByteArray(), "jpeg");
    }
    return QImage::fromData(rest, "jpeg");
}

} // namespace search
