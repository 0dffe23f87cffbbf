#pragma once
// Decoding the large picture of the picture search, on a worker: the viewer's decoding at the
// size the box shows, after a check that the picture is not larger than the thumbnails allow.
#include "viewer/pictureloader.h"

#include <QImage>
#include <QString>

namespace search {

class PicturePreview {
public:
    struct Result {
        viewer::PictureLoader::Status status = viewer::PictureLoader::Status::NotDecodable;
        bool tooLarge = false; // refused before decoding
        QImage image;          // at the fitted size of box
        QSize size;            // the picture's own size
        qint64 fileSize = 0;
        QString error;
    };

    // box: the picture area's width by the left panel's height.
    static Result load(const QString& path, QSize box);
};

} // namespace search
