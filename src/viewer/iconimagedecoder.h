#pragma once
// One image of an icon as icon files and program resources store it: a PNG, or a device-
// independent bitmap (a BITMAPINFOHEADER, the colour table, the colour rows and the 1-bit
// transparency mask, both bottom-up, with the header's height counting both). The bitmap
// decoder is our own, so hostile input meets only code with checked bounds.
#include <QByteArray>
#include <QImage>

namespace viewer {

class IconImageDecoder {
public:
    // Images wider or higher than this are not decoded.
    static constexpr int MaxSide = 1024;

    static bool isPng(const QByteArray& data);
    // The image as ARGB32 premultiplied; null when it cannot be decoded.
    static QImage decode(const QByteArray& data);

private:
    static QImage decodePng(const QByteArray& data);
    static QImage decodeBitmap(const QByteArray& data);
};

} // namespace viewer
