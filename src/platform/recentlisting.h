#pragma once
// The recently used files that desktop programs record in recently-used.xbel.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace platform {

struct RecentFile {
    QString path;
    QDateTime used; // the bookmark's visit, modification or addition time, the latest known
};

class RecentListing {
public:
    // A larger bookmark file is not read.
    static constexpr qint64 MaxBookmarkFileSize = 64 * 1024 * 1024;

    // $XDG_DATA_HOME/recently-used.xbel (or ~/.local/share/...).
    static QString bookmarkFile();
    // The local files named by the bookmarks, in file order; duplicates and other schemes
    // left out.
    static std::vector<RecentFile> parse(const QByteArray& xbel);
    // The bookmarks of bookmarkFile() whose file still exists.
    static std::vector<RecentFile> existing();
};

} // namespace platform
