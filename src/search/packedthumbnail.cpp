#include "search/packedthumbnail.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace search {

QByteArray PackedThumbnail::pack(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    QByteArray packed;
    QBuffer buffer(&packed);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(75);
    if (!writer.write(image)) {
        return {};
    }
    packed.squeeze();
    return packed;
}

QImage PackedThumbnail::unpack(const QByteArray& packed) {
    if (packed.isEmpty()) {
        return {};
    }
    return QImage::fromData(packed, "jpeg");
}

} // namespace search
