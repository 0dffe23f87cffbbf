#pragma once
// The thumbnail a camera or an editor embedded in a JPEG photo's EXIF data (the JPEG of its
// second image directory). Reading it costs a few kilobytes of the file's start instead of
// decoding megapixels. The data is outside input: every offset and length is checked against
// what was read, and anything odd gives no thumbnail.
#include <QByteArray>
#include <QImage>

namespace search {

class ExifThumbnail {
public:
    // How much of a file's start is looked at: the EXIF segment is at most 64 KiB and comes
    // right after the start of the image, behind at most a JFIF segment.
    static constexpr qint64 HeadSize = 128 * 1024;

    // The embedded thumbnail of the JPEG data head (a file's first bytes), decoded as stored
    // (the photo's orientation applies to it as to the photo); null when there is none or it
    // cannot be decoded.
    static QImage read(const QByteArray& head);
    // The JPEG bytes of the embedded thumbnail, as stored; empty when there is none.
    static QByteArray jpegOf(const QByteArray& head);
};

} // namespace search
