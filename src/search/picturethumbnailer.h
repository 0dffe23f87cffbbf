#pragma once
// One thumbnail of the picture search: a 90 x 60 bitmap, black, with the picture fitted into
// it as the viewer fits pictures (shrunk keeping its aspect, or centred at its own size) and
// the four 3D frames around the whole bitmap.
//
// The picture is decoded at the size it is drawn, never at full size: a current thumbnail of
// the desktop's shared cache is used when there is one; else the thumbnail a JPEG photo
// carries in its EXIF data when that is at least of the normal cache size (128 pixels) and
// shows the whole photo; else the file is decoded at the normal cache size. Either is then
// written to the cache for the next time.
// Pictures above a pixel limit are refused before anything is decoded.
#include "platform/path.h"
#include "platform/thumbnailcache.h"
#include "viewer/pictureframes.h"

#include <QImage>
#include <QRect>
#include <memory>

namespace search {

class PictureThumbnailer {
public:
    static constexpr int width = 90;
    static constexpr int height = 60;
    // Formats that decode at a reduced scale (JPEG) may be this large; the others are decoded
    // whole and are limited to what Qt's image allocation limit (256 MB) lets through.
    static constexpr qint64 maxScaledPixels = 512LL * 1024 * 1024;
    static constexpr qint64 maxPixels = 64LL * 1024 * 1024;

    enum class Status { Made, Embedded, FromCache, Unreadable, NotDecodable, TooLarge };
    struct Result {
        Status status = Status::NotDecodable;
        QImage thumbnail;  // width x height, or null
        QSize pictureSize; // the picture's own size, when known
        int error = 0;     // errno when the file could not be opened
        QByteArray packed; // the thumbnail packed for keeping (PictureThumbnailQueue fills it)
    };

    // cache may be null: no cache is read or written.
    PictureThumbnailer(std::shared_ptr<const platform::ThumbnailCache> cache,
                       viewer::FrameColours colours);

    Result make(const platform::Path& path) const;

    // Where a picture of this size is drawn in the bitmap.
    static QRect placement(QSize picture);
    // The bitmap: black, picture (already at target's size) drawn at target, frames.
    QImage compose(const QImage& picture, QRect target) const;

private:
    std::shared_ptr<const platform::ThumbnailCache> cache_;
    viewer::FrameColours colours_;
};

} // namespace search
