#pragma once
// The files Tandrel reads for itself (configuration, language files, command lists, the tools
// table, caches, desktop entries, saved searches): a FIFO or a device in their place must
// neither block the reading thread nor feed it without end. Each is opened without blocking,
// taken only when it is a regular file, and read up to a bound.
#include "platform/path.h"
#include "platform/uniquefd.h"

#include <QByteArray>
#include <QString>

namespace platform {

class OwnFile {
public:
    enum class Status { Read, Missing, NotRegular, TooLarge, Unreadable };
    // Whether a symbolic link at the path itself is followed (to a regular file) or refused.
    enum class Links { Follow, Refuse };

    struct Result {
        Status status = Status::Missing;
        // The file's bytes; for TooLarge its first limit bytes.
        QByteArray bytes;
        // The errno value behind the status: ENOENT, EISDIR for a folder, EINVAL for another
        // file that is not a regular one, ELOOP for a refused link, EFBIG, or the read's own.
        int error = 0;

        bool ok() const { return status == Status::Read; }
    };

    struct Opened {
        UniqueFd fd; // open read-only, close-on-exec, still non-blocking; else invalid
        Status status = Status::Missing; // Read when open
        int error = 0;                   // as in Result
        qint64 size = 0;                 // as the file said when it was opened
    };

    // Opens path when it is a regular file (looked at before and after opening), without
    // ever blocking on a FIFO and without opening a device.
    static Opened open(const Path& path, Links links = Links::Follow);
    static Result read(const Path& path, qint64 limit, Links links = Links::Follow);
    static Result read(const QString& path, qint64 limit, Links links = Links::Follow);

    // Where writing such a file at path goes: path itself (a regular file or none yet), or the
    // regular file a link at path leads to, so a linked file stays linked. Anything else (a
    // device, a pipe, a folder, a link to one of them or to nothing) is neither written over
    // nor through: then the result says why, in words for standard error.
    static QString writeTarget(const QString& path, QString* target);
};

} // namespace platform
