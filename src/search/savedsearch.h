#pragma once
// Saved searches (".mnts"): one full path per line, every line ending in CR LF, nothing else.
// Written as UTF-8 behind a byte-order mark, each path as its exact bytes (names that are not
// UTF-8 included). A path that holds a line break (CR, LF, VT, FF, NEL, LS, PS) is written on
// a line of its own that begins with "%", its line breaks and "%" signs as %XX of their bytes:
// "%/a/x%0D%0Ay". Read with the byte-order mark deciding, else UTF-8 when valid, else
// Windows-1250. A line that begins with neither "/" nor "%" continues the path before it, as
// older files kept a name's CR LF unescaped.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class SavedSearch {
public:
    static QByteArray encode(const std::vector<QByteArrayView>& paths);
    // The paths as lossless texts (platform::fileNameFromBytes).
    static QStringList decode(const QByteArray& bytes);

    // Writes through a temporary file renamed over the target; the reason on failure.
    static std::optional<QString> write(const QString& file,
                                        const std::vector<QByteArrayView>& paths);
    // The paths, or the reason the file could not be read.
    struct ReadResult {
        QStringList paths;
        QString error;
        bool ok = false;
    };
    static ReadResult read(const QString& file);

    // Larger files are no saved search anybody made: they are not read.
    static constexpr qint64 MaxFileSize = 512 * 1024 * 1024;

    static QString filter() { return QStringLiteral("SearchFiles (*.mnts)"); }
    // The name a saved search is written to: the chosen one, with ".mnts" added when it
    // does not end so (in any case).
    static QString withExtension(const QString& chosen);
};
