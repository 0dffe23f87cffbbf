#pragma once
// A thumbnail kept small while it is off screen: about 1.5 KB as a JPEG whose headers, the
// same for every thumbnail of the thumbnail size, are kept once, instead of 21 KB of pixels.
// Packing runs on the thumbnail workers (about 0.1 ms; WebP would be smaller but costs 2 ms a
// thumbnail), unpacking when a row is painted. Another size packs whole.
#include <QByteArray>
#include <QImage>

namespace search {

class PackedThumbnail {
public:
    static QByteArray pack(const QImage& image);
    static QImage unpack(const QByteArray& packed);
};

} // namespace search
