#pragma once
// A thumbnail kept small while it is off screen: about 2 KB as a JPEG instead of 21 KB of
// pixels. Packing runs on the thumbnail workers (about 0.1 ms; WebP would be half the size but
// costs 2 ms a thumbnail), unpacking when a row is painted.
#include <QByteArray>
#include <QImage>

namespace search {

class PackedThumbnail {
public:
    static QByteArray pack(const QImage& image);
    static QImage unpack(const QByteArray& packed);
};

} // namespace search
