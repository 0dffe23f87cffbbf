#include "platform/thumbnailcache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <gio/gio.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zlib.h>

#include "platform/ownfile.h"
#include "platform/picturecompleteness.h"
#include "platform/uniquefd.h"

namespace platform {

namespace {

// A large thumbnail is 256 x 256 at most; a PNG of that with an alpha channel stays far
// below this even uncompressed.
constexpr qint64 maxCacheFileSize = 1024 * 1024;

QByteArray readSmallFile(const Path& path) {
    const OwnFile::Result read = OwnFile::read(path, maxCacheFileSize, OwnFile::Links::Refuse);
    return read.ok() ? read.bytes : QByteArray();
}

int positiveNumber(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > 0 ? value : 0;
}

// The thumbnail in bytes when it is a PNG of at most maxSide pixels whose keys match.
ThumbnailCache::Found decodeThumbnail(const QByteArray& bytes, const QByteArray& uri,
                                      const struct stat& st, int maxSide) {
    ThumbnailCache::Found found;
    if (bytes.isEmpty()) {
        return found;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > maxSide || size.height() > maxSide) {
        return found;
    }
    QImage image = reader.read();
    if (image.isNull() || image.size() != size) {
        return found;
    }
    if (image.text(QStringLiteral("Thumb::URI")).toUtf8() != uri ||
        image.text(QStringLiteral("Thumb::MTime")) != QString::number(qint64(st.st_mtime))) {
        return found;
    }
    const QString storedSize = image.text(QStringLiteral("Thumb::Size"));
    if (!storedSize.isEmpty() && storedSize != QString::number(qint64(st.st_size))) {
        return found;
    }
    const int width = positiveNumber(image.text(QStringLiteral("Thumb::Image::Width")));
    const int height = positiveNumber(image.text(QStringLiteral("Thumb::Image::Height")));
    if (width > 0 && height > 0) {
        found.original = QSize(width, height);
    }
    found.image = std::move(image);
    return found;
}

bool largeEnough(const QImage& image, QSize minimum) {
    return !minimum.isValid() || image.width() >= minimum.width() ||
           image.height() >= minimum.height();
}

// Creates folder and the missing folders above it, private to the user as the cache folders
// are to be.
int makePrivateFolder(const Path& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        return 0;
    }
    if (errno != ENOENT || !folder.hasParent()) {
        return errno;
    }
    if (const int error = makePrivateFolder(folder.parent())) {
        return error;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

using TextKeys = std::vector<std::pair<QByteArray, QByteArray>>;

void appendBigEndian32(QByteArray& out, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.append(char((value >> shift) & 0xff));
    }
}

quint32 bigEndian32(const char* p) {
    return quint32(quint8(p[0])) << 24 | quint32(quint8(p[1])) << 16 | quint32(quint8(p[2])) << 8 |
           quint8(p[3]);
}

void appendChunk(QByteArray& out, const QByteArray& typeAndData) {
    appendBigEndian32(out, quint32(typeAndData.size() - 4));
    out.append(typeAndData);
    appendBigEndian32(out,
                      quint32(::crc32(0, reinterpret_cast<const Bytef*>(typeAndData.constData()),
                                      uInt(typeAndData.size()))));
}

// The PNG with its text chunks replaced by keys, as uncompressed tEXt chunks right after the
// header: readers of the cache (GIO among them) look for the keys in tEXt chunks only, and
// Qt's writer compresses longer values into zTXt. Empty when png is not a well-formed PNG.
QByteArray withTextChunks(const QByteArray& png, const TextKeys& keys) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!png.startsWith(signature)) {
        return {};
    }
    QByteArray out = signature;
    qsizetype at = signature.size();
    while (at + 12 <= png.size()) {
        const quint32 length = bigEndian32(png.constData() + at);
        if (length > quint32(png.size() - at - 12)) {
            return {};
        }
        const QByteArray type = png.mid(at + 4, 4);
        if (type != "tEXt" && type != "zTXt" && type != "iTXt") {
            out.append(png.constData() + at, qsizetype(length) + 12);
        }
        if (type == "IHDR") {
            for (const auto& [key, value] : keys) {
                appendChunk(out, "tEXt" + key + '\0' + value);
            }
        }
        at += qsizetype(length) + 12;
        if (type == "IEND") {
            return out;
        }
    }
    return {};
}

// Whether the file is still the one of st, with all of its picture data: a cut picture's
// thumbnail would show its missing part as grey to every program that uses the cache.
int checkSource(const Path& file, const struct stat& st) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        return errno;
    }
    struct stat now;
    if (::fstat(fd.get(), &now) != 0) {
        return errno;
    }
    if (!S_ISREG(now.st_mode) || now.st_dev != st.st_dev || now.st_ino != st.st_ino ||
        now.st_size != st.st_size || now.st_mtim.tv_sec != st.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != st.st_mtim.tv_nsec) {
        return ESTALE;
    }
    return pictureDataComplete(fd.get()) ? 0 : EBADMSG;
}

} // namespace

ThumbnailCache::ThumbnailCache(const QString& root) : root_(Path::fromString(root)) {}

QString ThumbnailCache::defaultRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/thumbnails");
}

QByteArray ThumbnailCache::uriOf(const Path& file) {
    if (!file.isAbsolute()) {
        return {};
    }
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (!uri) {
        return {};
    }
    QByteArray result(uri);
    g_free(uri);
    return result;
}

QByteArray ThumbnailCache::fileNameOf(const QByteArray& uri) {
    return QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
}

ThumbnailCache::Found ThumbnailCache::lookup(const Path& file, const struct stat& st,
                                             QSize minimum) const {
    const QByteArray uri = uriOf(file);
    if (uri.isEmpty()) {
        return {};
    }
    const QByteArray name = fileNameOf(uri);
    const std::pair<const char*, int> flavours[] = {{"normal", normalSize}, {"large", largeSize}};
    for (const auto& [flavour, side] : flavours) {
        Found found =
            decodeThumbnail(readSmallFile(root_.child(flavour).child(name)), uri, st, side);
        if (!found.image.isNull() && largeEnough(found.image, minimum)) {
            return found;
        }
    }
    // The shared repository names a thumbnail by the file's name alone and keys it with it.
    const QByteArray fileName = file.name();
    const Path shared = file.parent().child(".sh_thumbnails");
    for (const auto& [flavour, side] : flavours) {
        Found found = decodeThumbnail(
            readSmallFile(shared.child(flavour).child(fileNameOf(fileName))), fileName, st, side);
        if (!found.image.isNull() && largeEnough(found.image, minimum)) {
            return found;
        }
    }
    return {};
}

bool ThumbnailCache::mayStore(const Path& file) const {
    return file.isAbsolute() && !root_.isEmpty() && !file.isSameOrChildOf(root_);
}

int ThumbnailCache::store(const Path& file, const struct stat& st, const QImage& image,
                          QSize original) const {
    if (!mayStore(file) || image.isNull() || image.width() > normalSize ||
        image.height() > normalSize) {
        return EINVAL;
    }
    const QByteArray uri = uriOf(file);
    if (uri.isEmpty()) {
        return EINVAL;
    }
    const Path folder = root_.child("normal");
    for (const Path& f : {root_, folder}) {
        if (const int error = makePrivateFolder(f)) {
            return error;
        }
    }
    if (const int error = checkSource(file, st)) {
        return error;
    }
    TextKeys keys = {{"Thumb::URI", uri},
                     {"Thumb::MTime", QByteArray::number(qint64(st.st_mtime))},
                     {"Thumb::Size", QByteArray::number(qint64(st.st_size))}};
    if (original.isValid()) {
        keys.emplace_back("Thumb::Image::Width", QByteArray::number(original.width()));
        keys.emplace_back("Thumb::Image::Height", QByteArray::number(original.height()));
    }
    keys.emplace_back("Software", "Tandrel");
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image)) {
            return EIO;
        }
    }
    const QByteArray bytes = withTextChunks(encoded, keys);
    if (bytes.isEmpty()) {
        return EIO;
    }
    const QByteArray name = fileNameOf(uri);
    QByteArray temporary = folder.child(name).bytes() + ".XXXXXX";
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) {
        return errno;
    }
    int error = ::fchmod(fd.get(), 0600) == 0 ? 0 : errno;
    qsizetype done = 0;
    while (error == 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    if (error == 0) {
        error = fd.close();
    }
    if (error == 0 && ::rename(temporary.constData(), folder.child(name).c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.constData());
    }
    return error;
}

} // namespace platform
