#pragma once
// The desktop's shared thumbnail cache (the freedesktop Thumbnail Managing Standard):
// $XDG_CACHE_HOME/thumbnails/normal (128 pixels) and large (256), one PNG per file named by
// the MD5 of the file's URI, carrying Thumb::URI and Thumb::MTime. A thumbnail that another
// program made is used while both keys still match the file; ours are written with the same
// keys as uncompressed tEXt chunks (0600 files in 0700 folders, through a temporary file and a
// rename), so the file managers the user already has take them too. A picture whose data is
// cut short gets no thumbnail there. Files on removable media may also carry the
// shared repository ".sh_thumbnails" beside them, which is read but never written.
//
// Cache files are outside input: only regular files of bounded size, PNG only, no larger
// than their flavour, with matching keys, are taken. All calls are thread-safe.
#include "platform/path.h"

#include <QImage>
#include <QString>
#include <sys/stat.h>

namespace platform {

class ThumbnailCache {
public:
    // The longest side of a normal thumbnail, the one this program writes.
    static constexpr int normalSize = 128;
    static constexpr int largeSize = 256;

    struct Found {
        QImage image;
        QSize original; // the picture's own size when the thumbnail says it, else invalid
    };

    // root: the folder that holds normal/ and large/.
    explicit ThumbnailCache(const QString& root = defaultRoot());

    // $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails.
    static QString defaultRoot();
    // The file's URI as the desktop writes it ("file:///a%20b.jpg"); empty for a relative path.
    static QByteArray uriOf(const Path& file);
    // The cache file name of a URI: 32 hexadecimal digits of its MD5 and ".png".
    static QByteArray fileNameOf(const QByteArray& uri);

    const Path& root() const { return root_; }

    // A current thumbnail of the file (st: its stat data) that is at least minimum large on
    // one side, or a null image. Looks in normal/, large/, then the shared repository.
    Found lookup(const Path& file, const struct stat& st, QSize minimum = QSize()) const;
    // Whether a thumbnail of the file may be written: not for files inside the cache itself.
    bool mayStore(const Path& file) const;
    // Writes image (at most normalSize on its longest side) as the file's normal thumbnail;
    // original is the picture's own size. Returns 0 or an errno value: ESTALE when the file is
    // no longer the one st describes, EBADMSG when its picture data is cut short.
    int store(const Path& file, const struct stat& st, const QImage& image, QSize original) const;

private:
    Path root_;
};

} // namespace platform
