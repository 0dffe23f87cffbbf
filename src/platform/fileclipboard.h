#pragma once
// The formats in which files travel between programs through the clipboard and drag and drop:
// "text/uri-list" (RFC 2483), "x-special/gnome-copied-files" (the GTK file managers' copy or
// cut), "application/x-kde-cutselection" (the KDE file managers' cut mark) and plain text.
// Paths go out as their exact bytes, percent-encoded, so names with blanks, "%", line breaks
// or bytes that are not UTF-8 come back unchanged.
#include "platform/path.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QMimeData;

namespace platform {

class FileClipboard {
public:
    enum class Action { Copy, Cut };

    // What a clipboard or a drop held.
    struct Contents {
        std::vector<Path> paths; // local files ("file://" URIs of this machine)
        // URIs of other kinds ("sftp://", "http://") and other machines' files
        // ("file://otherhost/..."), as given
        QStringList foreignUris;
        int malformedLines = 0; // lines that are no URI at all
        Action action = Action::Copy;
        QString error; // set when the data could not be taken (too large)
        bool empty() const { return paths.empty() && foreignUris.isEmpty(); }
    };

    // The largest list read; a clipboard holding more is refused rather than parsed.
    static constexpr qsizetype maxListBytes = 16 * 1024 * 1024;

    static const QString uriListFormat;
    static const QString gnomeFormat;
    static const QString kdeCutFormat;

    // The data offered for paths: every format above, the action marked for the receivers
    // that read it.
    static std::unique_ptr<QMimeData> mimeData(const std::vector<Path>& paths, Action action);
    // Reads the files a clipboard or drop holds, preferring the GNOME format (it carries the
    // action), then the URI list with the KDE cut mark.
    static Contents read(const QMimeData& data);

    // "file:///a%20b" of "/a b": every byte outside the unreserved set and "/" encoded.
    static QByteArray uriOfPath(const Path& path);
    // The local path of a "file:" URI whose host is this machine (none, "localhost" or its
    // name); empty for other URIs, for another machine's files and for ones that are no URI.
    static Path pathOfUri(QByteArrayView uri);
    // Whether the host part of a "file:" URI names this machine: empty, "localhost" or the
    // machine's own name, without regard to case.
    static bool isThisMachine(QByteArrayView host);
    // Whether text starts like a URI ("scheme:").
    static bool looksLikeUri(QByteArrayView text);
    // The URI list body: one URI per line, each line ended by CR LF.
    static QByteArray uriList(const std::vector<Path>& paths);
    // Lines of a URI list or the GNOME format, comments and blank lines left out.
    static QList<QByteArray> uriLines(const QByteArray& body);
};

} // namespace platform
