#include "viewer/pictureloader.h"

#include "platform/formats.h"
#include "platform/texts.h"
#include "viewer/imagebuffer.h"
#include "viewer/pictureformat.h"
#include "viewer/viewedfile.h"
#include "viewer/viewmode.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>

namespace viewer {

namespace {

// An open reader over the file, its format chosen by PictureFormat.
struct OpenPicture {
    platform::UniqueFd fd;
    QFile file;
    QImageReader reader;
    int error = 0;
    qint64 fileSize = 0;

    explicit OpenPicture(const QString& path) {
        fd = ViewedFile::open(path, &error);
        if (!fd.valid()) {
            return;
        }
        struct stat st;
        if (::fstat(fd.get(), &st) == 0) {
            fileSize = st.st_size;
        }
        if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            error = EIO;
            return;
        }
        reader.setAutoTransform(true);
        PictureFormat::choose(reader, file, extensionOf(path).mid(1).toLatin1());
    }

    bool rotated() const {
        return reader.transformation() & QImageIOHandler::TransformationRotate90;
    }

    // The picture's size as shown: turned when its orientation says so.
    QSize shownSize() const {
        const QSize stored = reader.size();
        return rotated() ? stored.transposed() : stored;
    }
};

// The size a JPEG of stored size is decoded at when the reader is asked for decodeSize: the
// decoder scales by n/8 on its own, n the smallest that does not go below decodeSize. Invalid
// when that scale does not give whole pixels (the reader then scales once more itself) or
// does not shrink.
QSize jpegDecodedSize(QSize stored, QSize decodeSize) {
    const double factor = std::min(double(stored.width()) / decodeSize.width(),
                                   double(stored.height()) / decodeSize.height());
    const int eighths = std::clamp(int(std::ceil(8 / factor)), 1, 8);
    if (eighths == 8 || stored.width() * eighths % 8 != 0 || stored.height() * eighths % 8 != 0) {
        return QSize();
    }
    return QSize(stored.width() * eighths / 8, stored.height() * eighths / 8);
}

// image brought to size. Up to half the size a bilinear pass is as good as averaging and
// writes straight into an ImageBuffer; further down it averages, so nothing is lost between
// the samples.
QImage shrunk(const QImage& image, QSize size) {
    if (image.width() > 2 * size.width() || image.height() > 2 * size.height() ||
        image.format() != QImage::Format_RGB32) {
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage result = ImageBuffer::create(size, QImage::Format_RGB32);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    return result;
}

} // namespace

QSize PictureLoader::pictureSize(const QString& path) {
    OpenPicture picture(path);
    if (picture.error != 0) {
        return QSize();
    }
    return picture.shownSize();
}

PictureLoader::Result PictureLoader::load(const QString& path, QSize box, QSize stripPanel) {
    Result result;
    OpenPicture picture(path);
    result.fileSize = picture.fileSize;
    if (picture.error != 0) {
        result.systemError = picture.error;
        result.error = ViewedFile::errorText(picture.error);
        result.status = picture.error == ENOENT ? Status::Missing : Status::NotDecodable;
        return result;
    }
    QImageReader& reader = picture.reader;
    result.size = picture.shownSize();
    if (!result.size.isValid() || result.size.isEmpty()) {
        result.error = reader.errorString();
        return result;
    }
    result.layout = PictureFit::fit(box, result.size, stripPanel);
    const QSize target = result.layout.target.size();
    // With no room to show it, the picture is still decoded (at one pixel) to learn whether
    // it can be.
    const QSize decodeSize = target.isEmpty() ? QSize(1, 1) : target;
    // Decoded into memory that is cheap to fill; a JPEG at the size its decoder scales to by
    // itself, so the reader adds no pass of its own and the one pass below writes the result.
    QImage image;
    if (result.layout.scaled || target.isEmpty()) {
        // The scaled size applies before the orientation turns the picture.
        const QSize storedDecodeSize = picture.rotated() ? decodeSize.transposed() : decodeSize;
        const QSize jpegSize = (reader.format() == "jpeg" || reader.format() == "jpg")
                                   ? jpegDecodedSize(reader.size(), storedDecodeSize)
                                   : QSize();
        if (jpegSize.isValid()) {
            reader.setScaledSize(jpegSize);
            image = ImageBuffer::create(jpegSize, QImage::Format_RGB32);
        } else {
            reader.setScaledSize(storedDecodeSize);
        }
    }
    if (!reader.read(&image)) {
        image = QImage();
    }
    if (image.isNull()) {
        result.error = reader.errorString();
        return result;
    }
    if (target.isEmpty()) {
        image = QImage();
    } else if (image.size() != target) {
        image = shrunk(image, target);
    }
    result.image = std::move(image);
    result.status = Status::Decoded;
    return result;
}

QString PictureLoader::caption(const QString& path, QSize size, qint64 fileSize) {
    return path + QStringLiteral("  ") +
           platform::Texts::current()
               .text(" Image Size: (%1 x %2) px FileSize: %3 bytes   ")
               .arg(size.width())
               .arg(size.height())
               .arg(platform::Formats::grouped(fileSize));
}

} // namespace viewer
