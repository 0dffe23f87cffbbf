// Thumbnails written to the desktop's shared cache as other programs read them, and only for
// pictures whose data is whole.
#include "platform/picturecompleteness.h"
#include "platform/thumbnailcache.h"
#include "platform/uniquefd.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QImage gradient(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        }
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

// A GIF's structure around data that need not decode: screen with a colour table, a comment
// extension, one image of two sub-blocks, the trailer.
QByteArray gif() {
    QByteArray bytes("GIF89a");
    bytes += QByteArray("\x04\x00\x04\x00\x80\x00\x00", 7); // 4x4, table of 2 colours
    bytes += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    bytes += QByteArray("\x21\xfe\x03"
                        "abc\x00",
                        7);
    bytes += QByteArray("\x2c\x00\x00\x00\x00\x04\x00\x04\x00\x00", 10);
    bytes += QByteArray("\x02\x05", 2) + QByteArray(5, '\x3b') + QByteArray("\x03", 1) +
             QByteArray(3, '\x21') + QByteArray(1, '\0');
    return bytes + ';';
}

struct ThumbnailCacheTest : ::testing::Test {
    QTemporaryDir dir;
    QString cacheHome;
    std::unique_ptr<platform::ThumbnailCache> cache;

    void SetUp() override {
        cacheHome = dir.path() + QStringLiteral("/cache");
        cache =
            std::make_unique<platform::ThumbnailCache>(cacheHome + QStringLiteral("/thumbnails"));
    }
    // Writes bytes as a picture file, path relative to the temporary folder.
    platform::Path picture(const QString& name, const QByteArray& bytes) const {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return platform::Path::fromString(path);
    }
    int store(const platform::Path& file) const {
        struct stat st;
        EXPECT_EQ(::stat(file.c_str(), &st), 0);
        return cache->store(file, st, gradient(QSize(128, 96)), QSize(400, 300));
    }
    QString cacheFile(const platform::Path& file) const {
        return cacheHome + QStringLiteral("/thumbnails/normal/") +
               QString::fromLatin1(
                   platform::ThumbnailCache::fileNameOf(platform::ThumbnailCache::uriOf(file)));
    }
};

// The chunk types of a PNG, in order.
QList<QByteArray> chunkTypes(const QByteArray& png) {
    QList<QByteArray> types;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = quint32(quint8(png[at])) << 24 | quint32(quint8(png[at + 1])) << 16 |
                               quint32(quint8(png[at + 2])) << 8 | quint8(png[at + 3]);
        types.append(png.mid(at + 4, 4));
        at += qsizetype(length) + 12;
    }
    return types;
}

TEST_F(ThumbnailCacheTest, KeysAreUncompressedTextThatGioAccepts) {
    // A deep path with blanks: its URI is far above the length
    // from which Qt's writer compresses a text.
    const platform::Path file =
        picture(QStringLiteral("Pictures/2024/Holidays in the mountains/day one/IMG 0001.jpg"),
                encoded(gradient(QSize(400, 300)), "jpeg"));
    ASSERT_GT(platform::ThumbnailCache::uriOf(file).size(), 80);
    // A source text that the writer would carry over is dropped.
    QImage texted = gradient(QSize(128, 96));
    texted.setText(QStringLiteral("Description"), QString(200, QLatin1Char('x')));
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    ASSERT_EQ(cache->store(file, st, texted, QSize(400, 300)), 0);

    QFile stored(cacheFile(file));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray png = stored.readAll();
    const QList<QByteArray> types = chunkTypes(png);
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types.first(), "IHDR");
    EXPECT_EQ(types.last(), "IEND");
    EXPECT_EQ(types.count("tEXt"), 6);
    EXPECT_EQ(types.count("zTXt") + types.count("iTXt"), 0);
    EXPECT_TRUE(
        png.contains(QByteArray("tEXtThumb::URI") + '\0' + platform::ThumbnailCache::uriOf(file)));
    const QImage image = QImage::fromData(png, "png");
    EXPECT_EQ(image.size(), QSize(128, 96));
    EXPECT_EQ(image.text(QStringLiteral("Thumb::MTime")), QString::number(qint64(st.st_mtime)));
    EXPECT_TRUE(image.text(QStringLiteral("Description")).isEmpty());
    // Our own reader takes it back.
    EXPECT_EQ(cache->lookup(file, st).original, QSize(400, 300));

    // GIO's own check, as GNOME programs make it.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    ASSERT_FALSE(gio.isEmpty()) << "gio (libglib2.0-bin) is not installed";
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    process.setProcessEnvironment(environment);
    process.start(gio, {QStringLiteral("info"), QStringLiteral("-a"),
                        QStringLiteral("thumbnail::is-valid,thumbnail::path"), file.toString()});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(output.contains(QStringLiteral("thumbnail::is-valid: TRUE")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(cacheFile(file))) << output.toStdString();
}

TEST_F(ThumbnailCacheTest, CutPicturesLeaveNoThumbnail) {
    const QImage source = gradient(QSize(400, 300));
    const QByteArray jpeg = encoded(source, "jpeg");
    const QByteArray progressive = encoded(source, "jpeg", true);
    // An Exif segment whose embedded thumbnail ends with its own end-of-image marker.
    const QByteArray exif = jpeg.left(2) +
                            QByteArray("\xff\xe1\x00\x0a"
                                       "Exif\xff\xd9\xff\xd9",
                                       10) +
                            jpeg.mid(2);
    const QByteArray bmp = encoded(source, "bmp");
    const QByteArray png = encoded(source, "png");
    const QByteArray gifBytes = gif();
    const struct {
        const char* name;
        QByteArray bytes;
        bool complete;
    } cases[] = {
        {"whole.jpg", jpeg, true},
        {"half.jpg", jpeg.left(jpeg.size() * 6 / 10), false},
        {"noend.jpg", jpeg.chopped(2), false},
        {"trailer.jpg", jpeg + QByteArray(1000, '\0') + "appended video", true},
        {"progressive.jpg", progressive, true},
        {"progressive-cut.jpg", progressive.left(progressive.size() * 8 / 10), false},
        {"exif.jpg", exif, true},
        {"exif-cut.jpg", exif.left(exif.size() / 2), false},
        {"whole.bmp", bmp, true},
        {"cut.bmp", bmp.left(bmp.size() - 100), false},
        {"whole.gif", gifBytes, true},
        {"notrailer.gif", gifBytes.chopped(1), true},
        {"cut.gif", gifBytes.left(gifBytes.size() - 4), false},
        {"header.gif", gifBytes.left(20), false},
        {"whole.png", png, true},
    };
    for (const auto& c : cases) {
        const platform::Path file = picture(QLatin1String(c.name), c.bytes);
        platform::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        EXPECT_EQ(platform::pictureDataComplete(fd.get()), c.complete) << c.name;
        EXPECT_EQ(store(file), c.complete ? 0 : EBADMSG) << c.name;
        EXPECT_EQ(QFile::exists(cacheFile(file)), c.complete) << c.name;
    }
}

TEST_F(ThumbnailCacheTest, AFileChangedSinceItWasReadGetsNoThumbnail) {
    const platform::Path file =
        picture(QStringLiteral("p.jpg"), encoded(gradient(QSize(64, 48)), "jpeg"));
    struct stat before;
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    picture(QStringLiteral("p.jpg"), encoded(gradient(QSize(64, 40)), "jpeg"));
    EXPECT_EQ(cache->store(file, before, gradient(QSize(64, 48)), QSize(64, 48)), ESTALE);
    EXPECT_FALSE(QFile::exists(cacheFile(file)));
}

} // namespace
