#include "search/exifthumbnail.h"

#include <QBuffer>
#include <QImageReader>

namespace search {

namespace {

// A TIFF structure inside the EXIF segment: byte order and bounds-checked reads.
class TiffData {
public:
    TiffData(const char* data, qsizetype size) : data_(data), size_(size) {}

    bool readHeader() {
        if (size_ < 8) {
            return false;
        }
        if (data_[0] == 'I' && data_[1] == 'I') {
            little_ = true;
        } else if (data_[0] == 'M' && data_[1] == 'M') {
            little_ = false;
        } else {
            return false;
        }
        return u16(2) == 42;
    }
    bool has(quint64 offset, quint64 length) const {
        return offset <= quint64(size_) && length <= quint64(size_) - offset;
    }
    quint32 u16(quint64 at) const {
        if (!has(at, 2)) {
            return 0;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(data_ + at);
        return little_ ? quint32(p[0] | p[1] << 8) : quint32(p[0] << 8 | p[1]);
    }
    quint32 u32(quint64 at) const {
        if (!has(at, 4)) {
            return 0;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(data_ + at);
        return little_
                   ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
                   : quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    }
    // The value of tag in the directory at offset (a short or a long held in the entry
    // itself), or -1.
    qint64 tag(quint32 directory, quint32 wanted) const {
        const quint32 count = u16(directory);
        if (count == 0 || !has(quint64(directory) + 2, quint64(count) * 12)) {
            return -1;
        }
        for (quint32 i = 0; i < count; ++i) {
            const quint64 entry = quint64(directory) + 2 + quint64(i) * 12;
            if (u16(entry) != wanted || u32(entry + 4) != 1) {
                continue;
            }
            const quint32 type = u16(entry + 2);
            if (type == 3) {
                return u16(entry + 8);
            }
            if (type == 4) {
                return u32(entry + 8);
            }
            return -1;
        }
        return -1;
    }
    // Where the next directory after the one at offset begins, or 0.
    quint32 next(quint32 directory) const {
        const quint32 count = u16(directory);
        return u32(quint64(directory) + 2 + quint64(count) * 12);
    }
    const char* data() const { return data_; }

private:
    const char* data_;
    qsizetype size_;
    bool little_ = true;
};

constexpr quint32 JpegOffsetTag = 0x0201;
constexpr quint32 JpegLengthTag = 0x0202;

// The EXIF segment's TIFF data in head, or an empty view.
QByteArrayView exifSegment(const QByteArray& head) {
    const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(head[at]); };
    if (head.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) {
        return {};
    }
    qsizetype at = 2;
    while (at + 4 <= head.size()) {
        if (byte(at) != 0xFF) {
            return {};
        }
        const unsigned char marker = byte(at + 1);
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) {
            return {}; // the image data begins: no EXIF segment before it
        }
        const qsizetype length = qsizetype(byte(at + 2)) << 8 | byte(at + 3);
        if (length < 2 || at + 2 + length > head.size()) {
            return {};
        }
        const QByteArrayView payload(head.constData() + at + 4, length - 2);
        if (marker == 0xE1 && payload.startsWith(QByteArrayView("Exif\0\0", 6))) {
            return payload.sliced(6);
        }
        at += 2 + length;
    }
    return {};
}

} // namespace

QByteArray ExifThumbnail::jpegOf(const QByteArray& head) {
    const QByteArrayView segment = exifSegment(head);
    TiffData tiff(segment.data(), segment.size());
    if (!tiff.readHeader()) {
        return {};
    }
    const quint32 first = tiff.u32(4);
    const quint32 second = first ? tiff.next(first) : 0;
    if (second == 0) {
        return {};
    }
    const qint64 offset = tiff.tag(second, JpegOffsetTag);
    const qint64 length = tiff.tag(second, JpegLengthTag);
    if (offset <= 0 || length <= 4 || !tiff.has(quint64(offset), quint64(length))) {
        return {};
    }
    return QByteArray(tiff.data() + offset, qsizetype(length));
}

QImage ExifThumbnail::read(const QByteArray& head) {
    const QByteArray jpeg = jpegOf(head);
    if (jpeg.isEmpty()) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false);
    return reader.read();
}

} // namespace search
