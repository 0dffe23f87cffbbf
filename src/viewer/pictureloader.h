#pragma once
// Decoding a picture for the picture panel, on a worker: the picture is decoded at the size it
// is shown (large photos are never decoded at full size and shrunk afterwards), with its EXIF
// orientation applied.
#include "viewer/picturefit.h"

#include <QImage>
#include <QString>

namespace viewer {

class PictureLoader {
public:
    enum class Status {
        Decoded,
        Missing,      // the file is gone: counts as decoded, and showing it then fails
        NotDecodable, // the file is there but holds no picture this program can read
    };

    struct Result {
        Status status = Status::NotDecodable;
        QImage image; // at layout.target.size()
        QSize size;   // the picture's own size, orientation applied
        PictureLayout layout;
        qint64 fileSize = 0;
        QString error;       // why it could not be decoded or opened
        int systemError = 0; // errno when opening failed
    };

    // box: the picture box; stripPanel: the top strip's inner panel (see PictureFit).
    static Result load(const QString& path, QSize box, QSize stripPanel);
    // Only the size of the picture, orientation applied; invalid when it cannot be read.
    static QSize pictureSize(const QString& path);
    // The window caption while a picture is shown.
    static QString caption(const QString& path, QSize size, qint64 fileSize);
};

} // namespace viewer
