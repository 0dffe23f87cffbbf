#include "search/picturepreview.h"

#include "search/picturethumbnailer.h"

namespace search {

PicturePreview::Result PicturePreview::load(const QString& path, QSize box) {
    Result result;
    const QSize own = viewer::PictureLoader::pictureSize(path);
    // Only JPEG decodes at a reduced scale; the rest is decoded whole first.
    const QString lower = path.toLower();
    const bool scaled =
        lower.endsWith(QStringLiteral(".jpg")) || lower.endsWith(QStringLiteral(".jpeg"));
    const qint64 limit =
        scaled ? PictureThumbnailer::maxScaledPixels : PictureThumbnailer::maxPixels;
    if (own.isValid() && qint64(own.width()) * own.height() > limit) {
        result.tooLarge = true;
        result.size = own;
        return result;
    }
    viewer::PictureLoader::Result loaded = viewer::PictureLoader::load(path, box, QSize());
    result.status = loaded.status;
    result.image = std::move(loaded.image);
    result.size = loaded.size;
    result.fileSize = loaded.fileSize;
    result.error = loaded.error;
    return result;
}

} // namespace search
