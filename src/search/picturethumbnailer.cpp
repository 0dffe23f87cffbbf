#include "search/picturethumbnailer.h"

#include "viewer/picturefit.h"
#include "viewer/pictureformat.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <cerrno>
#include <fcntl.h>

#include "platform/uniquefd.h"

namespace search {

namespace {

// The size a picture is shrunk to for the cache: its longest side at most the normal size,
// never enlarged.
QSize cacheSize(QSize picture) {
    const int side = platform::ThumbnailCache::normalSize;
    if (picture.width() <= side && picture.height() <= side) {
        return picture;
    }
    return picture.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QByteArray extensionFormat(const platform::Path& path) {
    const QByteArray name = path.name();
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QByteArray() : name.mid(dot + 1).toLower();
}

// A reader over the open file, its format chosen by viewer::PictureFormat.
struct PictureReader {
    QImageReader reader;

    PictureReader(QFile& file, const platform::Path& path) {
        reader.setAutoTransform(true);
        viewer::PictureFormat::choose(reader, file, extensionFormat(path));
    }
    bool rotated() { return reader.transformation() & QImageIOHandler::TransformationRotate90; }
    // The picture's size as shown: turned when its orientation says so.
    QSize shownSize() {
        const QSize stored = reader.size();
        return rotated() ? stored.transposed() : stored;
    }
};

} // namespace

PictureThumbnailer::PictureThumbnailer(std::shared_ptr<const platform::ThumbnailCache> cache,
                                       viewer::FrameColours colours)
    : cache_(std::move(cache)), colours_(colours) {}

QRect PictureThumbnailer::placement(QSize picture) {
    // The viewer's fitting, with a box whose bitmap is exactly the thumbnail and no strip
    // panel (the tight frame of small pictures is the viewer's own).
    const viewer::PictureLayout layout =
        viewer::PictureFit::fit(QSize(width + 4, height), picture, QSize());
    return layout.target;
}

QImage PictureThumbnailer::compose(const QImage& picture, QRect target) const {
    QImage bitmap(width, height, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    QPainter painter(&bitmap);
    if (!picture.isNull() && !target.isEmpty()) {
        painter.drawImage(target, picture);
    }
    viewer::drawPictureFrames(painter, QRect(0, 0, width, height), colours_);
    return bitmap;
}

PictureThumbnailer::Result PictureThumbnailer::make(const platform::Path& path) const {
    Result result;
    platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        result.status = Status::Unreadable;
        result.error = errno;
        return result;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return result;
    }
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return result;
    }
    if (cache_) {
        const platform::ThumbnailCache::Found cached = cache_->lookup(path, st, QSize());
        if (!cached.image.isNull()) {
            QSize own = cached.original;
            if (!own.isValid()) {
                own = PictureReader(file, path).shownSize();
            }
            if (own.isValid() && !own.isEmpty()) {
                const QRect target = placement(own);
                result.pictureSize = own;
                result.thumbnail = compose(cached.image.scaled(target.size(), Qt::IgnoreAspectRatio,
                                                               Qt::SmoothTransformation),
                                           target);
                result.status = Status::FromCache;
                return result;
            }
        }
    }

    PictureReader opened(file, path);
    QImageReader& reader = opened.reader;
    const bool rotated = opened.rotated();
    const QSize own = opened.shownSize();
    if (!own.isValid() || own.isEmpty()) {
        return result;
    }
    result.pictureSize = own;
    const bool scaledDecoding = reader.supportsOption(QImageIOHandler::ScaledSize);
    if (qint64(own.width()) * own.height() > (scaledDecoding ? maxScaledPixels : maxPixels)) {
        result.status = Status::TooLarge;
        return result;
    }
    const QRect target = placement(own);
    // Decoded once at the larger of the cache size and the thumbnail's: both have the
    // picture's aspect, so the thumbnail is a cheap shrink of what goes to the cache.
    QSize decode = cacheSize(own);
    if (target.width() > decode.width() || target.height() > decode.height()) {
        decode = target.size();
    }
    if (decode != own) {
        reader.setScaledSize(rotated ? decode.transposed() : decode);
    }
    QImage picture = reader.read();
    if (picture.isNull()) {
        return result;
    }
    if (cache_ && cache_->mayStore(path) &&
        picture.width() <= platform::ThumbnailCache::normalSize &&
        picture.height() <= platform::ThumbnailCache::normalSize) {
        // A cache that cannot be written costs the next search time, nothing else.
        (void)cache_->store(path, st, picture, own);
    }
    result.thumbnail = compose(
        picture.size() == target.size()
            ? picture
            : picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
        target);
    result.status = Status::Made;
    return result;
}

} // namespace search
