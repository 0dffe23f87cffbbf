#pragma once
// What the quick view (Ctrl+Q) shows of the file under the other panel's cursor, read on a
// worker: a picture, decoded at the size of the box; a text; or the bytes in hex; chosen by
// the name's extension as the viewer chooses. The quick view follows the cursor from file to
// file, so of a text or hex file only the first ReadLimit bytes are read (F3 shows all of it),
// and a load the cursor has left behind stops at its next block.
#include "viewer/picturefit.h"
#include "viewer/textdocument.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <atomic>
#include <memory>

namespace platform {
class Texts;
}

namespace viewer {

class QuickViewLoader {
public:
    static constexpr qint64 ReadLimit = qint64(8) << 20;

    struct Result {
        enum class Kind { Picture, Text, Hex, Message };
        Kind kind = Kind::Message;
        QImage image; // Picture: at layout.target's size
        PictureLayout layout;
        QSize pictureSize; // the picture's own size
        std::shared_ptr<TextDocument> text;
        QByteArray bytes; // Hex: the bytes read
        qint64 fileSize = 0;
        bool partial = false; // only the first ReadLimit bytes were read
        QString message;      // Message: why nothing else is shown
        bool stopped = false;
    };

    static Result load(const QString& path, QSize box, const std::atomic<bool>* stop = nullptr);
    // The line above the content: the name, the size, and whether all of it is shown.
    static QString caption(const QString& path, const Result& result, const platform::Texts& texts);
};

} // namespace viewer
