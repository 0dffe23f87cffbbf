#pragma once
// Finding bytes in a file of any size without reading it whole: the byte source is read in
// blocks of a few megabytes, each overlapping the one before by the pattern's length less one
// so that no match is missed at a seam. Runs on a worker; the stop flag is polled between
// blocks. The viewer's hex view searches with it.
#include "viewer/bytesource.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <optional>

namespace viewer {

class ByteSearch {
public:
    static constexpr qint64 BlockSize = qint64(4) << 20;

    struct Result {
        qint64 offset = -1; // where the match starts; -1 when none was found
        bool stopped = false;
        bool readFailed = false; // a part of the file could not be read; the search ended there
    };

    // forward: the first match starting at from or after it; backward: the last match
    // starting at from or before it.
    static Result find(const ByteSource& source, const QByteArray& pattern, qint64 from,
                       bool forward, const std::atomic<bool>* stop = nullptr);

    // What the hex view's find box takes: bytes in hexadecimal, in pairs, with or without
    // blanks and "0x" ("4D 5A 90", "4d5a", "0x4D 0x5A"), or a text in double quotes, searched
    // as its UTF-8 bytes ("\"MZ\""). Nothing, with the reason in error, otherwise.
    static std::optional<QByteArray> parsePattern(const QString& typed, QString* error);
};

} // namespace viewer
