#pragma once
// Reading a file for the text panel, on a worker: the bytes are read, decoded and split into
// lines in one go, so the window only takes the finished document.
#include "viewer/textdocument.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

namespace viewer {

class TextLoader {
public:
    // Files larger than this are not loaded as text (decoding needs about three times the
    // file's size at once); the hex view shows them.
    static constexpr qint64 SizeLimit = qint64(512) << 20;

    enum class Decoding {
        Default, // byte-order mark, else valid UTF-8, else Windows-1250
        Utf8,    // UTF-8, invalid bytes replaced
    };

    struct Result {
        std::shared_ptr<TextDocument> document; // set when error is 0
        int error = 0; // errno value, ViewedFile::NotRegularFile, EFBIG or ECANCELED
    };

    // stop, when given, is polled between reads.
    static Result load(const QString& path, Decoding decoding,
                       const std::atomic<bool>* stop = nullptr);
    static QString decode(const QByteArray& bytes, Decoding decoding);
};

} // namespace viewer
