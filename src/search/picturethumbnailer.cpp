#include "search/picturethumbnailer.h"

#include "search/exifthumbnail.h"
#include "viewer/picturefit.h"
#include "viewer/pictureformat.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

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
    // image as stored in the file, turned as the file's orientation says.
    QImage oriented(QImage image) {
        const QImageIOHandler::Transformations turn = reader.transformation();
        const bool horizontal = turn & QImageIOHandler::TransformationMirror;
        const bool vertical = turn & QImageIOHandler::TransformationFlip;
        if (horizontal || vertical) {
            image = image.mirrored(horizontal, vertical);
        }
        if (turn & QImageIOHandler::TransformationRotate90) {
            image = image.transformed(QTransform().rotate(90));
        }
        return image;
    }
    // The picture's size as shown: turned when its orientation says so.
    QSize shownSize() {
        const QSize stored = reader.size();
        return rotated() ? stored.transposed() : stored;
    }
};

// The thumbnail embedded in a JPEG photo when it is large enough for the cache size and shows
// the whole photo (a camera may pad a wide photo's thumbnail with bars), turned as the photo.
QImage embeddedThumbnail(int fd, PictureReader& opened, QSize own) {
    const QByteArray format = opened.reader.format();
    if (format != "jpeg" && format != "jpg") {
        return {};
    }
    QByteArray head(ExifThumbnail::HeadSize, Qt::Uninitialized);
    const ssize_t got = ::pread(fd, head.data(), std::size_t(head.size()), 0);
    if (got <= 0) {
        return {};
    }
    head.truncate(got);
    const QImage stored = ExifThumbnail::read(head);
    if (stored.isNull()) {
        return {};
    }
    QImage image = opened.oriented(stored);
    const int side = platform::ThumbnailCache::normalSize;
    if (std::max(image.width(), image.height()) <
        std::min(side, std::max(own.width(), own.height()))) {
        return {};
    }
    // The same shape within 2 %: the picture's height at the thumbnail's width.
    const double height = double(own.height()) * image.width() / own.width();
    if (std::abs(height - image.height()) > 0.02 * image.height()) {
        return {};
    }
    return image;
}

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
    QImage picture = embeddedThumbnail(fd.get(), opened, own);
    if (!picture.isNull()) {
        result.status = Status::Embedded;
        if (picture.width() > decode.width() || picture.height() > decode.height()) {
            picture = picture.scaled(decode, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    } else {
        if (decode != own) {
            reader.setScaledSize(rotated ? decode.transposed() : decode);
        }
        picture = reader.read();
        if (picture.isNull()) {
            return result;
        }
        result.status = Status::Made;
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
    return result;
}

} // namespace search
