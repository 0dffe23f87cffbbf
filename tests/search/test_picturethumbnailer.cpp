// Thumbnails of the picture search and the desktop's shared thumbnail cache behind them.
#include "search/picturethumbnailer.h"

#include "platform/thumbnailcache.h"

#include "picturetestfiles.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

using search::PictureThumbnailer;
using Status = search::PictureThumbnailer::Status;

const viewer::FrameColours colours{QColor(10, 20, 30), QColor(250, 250, 250),
                                   QColor(100, 100, 100)};

struct CacheFixture : ::testing::Test {
    QTemporaryDir dir;
    QString pictures;
    QString cacheRoot;
    std::shared_ptr<platform::ThumbnailCache> cache;
    std::unique_ptr<PictureThumbnailer> thumbnailer;

    void SetUp() override {
        pictures = dir.path() + QStringLiteral("/pictures");
        cacheRoot = dir.path() + QStringLiteral("/cache/thumbnails");
        QDir().mkpath(pictures);
        cache = std::make_shared<platform::ThumbnailCache>(cacheRoot);
        thumbnailer = std::make_unique<PictureThumbnailer>(cache, colours);
    }
    platform::Path path(const QString& name) const {
        return platform::Path::fromString(pictures + QLatin1Char('/') + name);
    }
    QString cacheFile(const platform::Path& file, const char* flavour = "normal") const {
        return cacheRoot + QLatin1Char('/') + QLatin1String(flavour) + QLatin1Char('/') +
               QString::fromLatin1(
                   platform::ThumbnailCache::fileNameOf(platform::ThumbnailCache::uriOf(file)));
    }
};

TEST(PictureThumbnailer, PlacementFitsPicturesAsTheViewerDoes) {
    const struct {
        QSize picture;
        QRect target;
    } cases[] = {
        // Larger both ways: 2 pixels of room go; the height follows the width's ratio.
        {QSize(3000, 1000), QRect(2, 15, 86, 28)},
        {QSize(1000, 3000), QRect(35, 2, 18, 56)},
        // Wider only: the whole box, shrunk by the width.
        {QSize(100, 50), QRect(0, 7, 90, 45)},
        // Fits: centred at its own size.
        {QSize(40, 30), QRect(25, 15, 40, 30)},
        {QSize(90, 60), QRect(0, 0, 90, 60)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureThumbnailer::placement(c.picture), c.target)
            << c.picture.width() << "x" << c.picture.height();
    }
}

TEST_F(CacheFixture, ThumbnailIsTheFittedPictureOnBlackInsideFourFrames) {
    ASSERT_TRUE(writePicture(pictures + QStringLiteral("/wide.png"), QSize(3000, 1000), Qt::red));
    const PictureThumbnailer::Result result = thumbnailer->make(path(QStringLiteral("wide.png")));
    ASSERT_EQ(result.status, Status::Made);
    EXPECT_EQ(result.pictureSize, QSize(3000, 1000));
    const QImage& t = result.thumbnail;
    ASSERT_EQ(t.size(), QSize(90, 60));
    EXPECT_EQ(QColor(t.pixel(45, 29)), QColor(Qt::red));   // the picture
    EXPECT_EQ(QColor(t.pixel(45, 10)), QColor(Qt::black)); // above it
    EXPECT_EQ(QColor(t.pixel(10, 0)), colours.face);       // outer frame, top
    EXPECT_EQ(QColor(t.pixel(10, 59)), QColor(Qt::black)); // outer frame, bottom
    EXPECT_EQ(QColor(t.pixel(10, 1)), colours.highlight);
    EXPECT_EQ(QColor(t.pixel(10, 2)), colours.shadow);
    EXPECT_EQ(QColor(t.pixel(10, 3)), colours.face);
}

TEST_F(CacheFixture, ThumbnailGoesToTheSharedCacheAndIsTakenFromItWhileCurrent) {
    ASSERT_TRUE(writePicture(pictures + QStringLiteral("/photo.jpg"), QSize(800, 600), Qt::blue));
    const platform::Path file = path(QStringLiteral("photo.jpg"));
    ASSERT_EQ(thumbnailer->make(file).status, Status::Made);

    // The cache file: a 128-pixel PNG with the keys, private to the user.
    const QString stored = cacheFile(file);
    QImageReader reader(stored, "png");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << stored.toStdString();
    EXPECT_EQ(image.size(), QSize(128, 96));
    EXPECT_EQ(image.text(QStringLiteral("Thumb::URI")),
              QStringLiteral("file://") + file.toString());
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(image.text(QStringLiteral("Thumb::MTime")), QString::number(qint64(st.st_mtime)));
    EXPECT_EQ(image.text(QStringLiteral("Thumb::Image::Width")), QStringLiteral("800"));
    struct stat cacheStat;
    ASSERT_EQ(::stat(stored.toUtf8().constData(), &cacheStat), 0);
    EXPECT_EQ(cacheStat.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((cacheRoot + QStringLiteral("/normal")).toUtf8().constData(), &cacheStat), 0);
    EXPECT_EQ(cacheStat.st_mode & 0777, 0700u);
    EXPECT_TRUE(QDir(cacheRoot + QStringLiteral("/normal")).entryList(QDir::Files).size() == 1)
        << "no temporary file is left behind";

    const PictureThumbnailer::Result again = thumbnailer->make(file);
    EXPECT_EQ(again.status, Status::FromCache);
    EXPECT_EQ(again.pictureSize, QSize(800, 600));
    EXPECT_GE(QColor(again.thumbnail.pixel(45, 30)).blue(), 240);

    // A changed file is made again.
    struct utimbuf times {
        st.st_atime, st.st_mtime + 10
    };
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    EXPECT_EQ(thumbnailer->make(file).status, Status::Made);
}

TEST_F(CacheFixture, ThumbnailsOfOtherProgramsAreUsedWithTheirKeys) {
    ASSERT_TRUE(writePicture(pictures + QStringLiteral("/other.png"), QSize(400, 200), Qt::red));
    const platform::Path file = path(QStringLiteral("other.png"));
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Another program's large thumbnail: green, without the picture's size.
    QImage theirs(256, 128, QImage::Format_RGB32);
    theirs.fill(Qt::green);
    theirs.setText(QStringLiteral("Thumb::URI"),
                   QString::fromUtf8(platform::ThumbnailCache::uriOf(file)));
    theirs.setText(QStringLiteral("Thumb::MTime"), QString::number(qint64(st.st_mtime)));
    ASSERT_TRUE(QDir().mkpath(cacheRoot + QStringLiteral("/large")));
    ASSERT_TRUE(theirs.save(cacheFile(file, "large"), "png"));

    const PictureThumbnailer::Result result = thumbnailer->make(file);
    EXPECT_EQ(result.status, Status::FromCache);
    EXPECT_EQ(result.pictureSize, QSize(400, 200)) << "read from the picture's header";
    EXPECT_EQ(QColor(result.thumbnail.pixel(45, 30)), QColor(Qt::green));
}

TEST(ThumbnailCache, NamesFollowTheStandardsOwnExample) {
    const platform::Path file = platform::Path::fromBytes("/home/jens/photos/me.png");
    EXPECT_EQ(platform::ThumbnailCache::uriOf(file), QByteArray("file:///home/jens/photos/me.png"));
    EXPECT_EQ(platform::ThumbnailCache::fileNameOf(platform::ThumbnailCache::uriOf(file)),
              QByteArray("c6ee772d9e49320e97ec29a7eb5b1697.png"));
    EXPECT_EQ(platform::ThumbnailCache::uriOf(platform::Path::fromBytes("/a b/\xff%.jpg")),
              QByteArray("file:///a%20b/%FF%25.jpg"));
}

TEST_F(CacheFixture, BadPicturesGetNoThumbnailAndNothingIsWrittenForThem) {
    // A truncated JPEG, a .png that holds text, a decoding bomb, a picture in the cache itself.
    ASSERT_TRUE(writePicture(pictures + QStringLiteral("/whole.jpg"), QSize(400, 300)));
    const QByteArray jpeg = fileBytes(pictures + QStringLiteral("/whole.jpg"));
    ASSERT_TRUE(writeRawFile(path(QStringLiteral("cut.jpg")).bytes(), jpeg.left(200)));
    ASSERT_TRUE(writeRawFile(path(QStringLiteral("text.png")).bytes(), "just some text\n"));
    ASSERT_TRUE(writeRawFile(path(QStringLiteral("bomb.png")).bytes(), pngHeader(30000, 30000)));
    ASSERT_TRUE(writeRawFile(path(QStringLiteral("empty.gif")).bytes(), ""));
    // A drawing that pulls in another file: not decoded at all.
    ASSERT_TRUE(writeRawFile(
        path(QStringLiteral("drawing.png")).bytes(),
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"40\" height=\"40\"><image width=\"40\" height=\"40\" xlink:href=\"" +
            QFile::encodeName(pictures) + "/whole.jpg\"/></svg>"));

    const struct {
        const char* name;
        Status status;
    } cases[] = {
        {"cut.jpg", Status::NotDecodable},   {"text.png", Status::NotDecodable},
        {"bomb.png", Status::TooLarge},      {"empty.gif", Status::NotDecodable},
        {"missing.png", Status::Unreadable}, {"drawing.png", Status::NotDecodable},
    };
    for (const auto& c : cases) {
        const PictureThumbnailer::Result result = thumbnailer->make(path(QLatin1String(c.name)));
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_TRUE(result.thumbnail.isNull()) << c.name;
        EXPECT_FALSE(QFile::exists(cacheFile(path(QLatin1String(c.name))))) << c.name;
    }
    EXPECT_EQ(thumbnailer->make(path(QStringLiteral("bomb.png"))).pictureSize, QSize(30000, 30000));

    // A JPEG cut in its scan decodes as far as it goes and is shown, but the cache gets none.
    ASSERT_TRUE(
        writeRawFile(path(QStringLiteral("half.jpg")).bytes(), jpeg.left(jpeg.size() * 6 / 10)));
    EXPECT_EQ(thumbnailer->make(path(QStringLiteral("half.jpg"))).status, Status::Made);
    EXPECT_FALSE(QFile::exists(cacheFile(path(QStringLiteral("half.jpg")))));

    // Names with a line break or bytes that are not UTF-8 are pictures like any other.
    const platform::Path odd =
        platform::Path::fromBytes(path(QStringLiteral("x")).parent().bytes() + "/odd\n\xff.png");
    ASSERT_TRUE(writeRawFile(odd.bytes(), fileBytes(pictures + QStringLiteral("/whole.jpg"))));
    EXPECT_EQ(thumbnailer->make(odd).status, Status::Made);
    EXPECT_EQ(thumbnailer->make(odd).status, Status::FromCache);
    ::unlink(odd.c_str());

    // A picture inside the cache gets a thumbnail but is not written into it.
    const QString inside = cacheRoot + QStringLiteral("/normal/inside.png");
    ASSERT_TRUE(writePicture(inside, QSize(300, 300)));
    const platform::Path insidePath = platform::Path::fromString(inside);
    EXPECT_EQ(thumbnailer->make(insidePath).status, Status::Made);
    EXPECT_FALSE(QFile::exists(cacheFile(insidePath)));
}

TEST_F(CacheFixture, HostileCacheFilesAreNotTakenAndNotFollowed) {
    ASSERT_TRUE(writePicture(pictures + QStringLiteral("/p.png"), QSize(300, 200), Qt::red));
    const platform::Path file = path(QStringLiteral("p.png"));
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const QByteArray uri = platform::ThumbnailCache::uriOf(file);
    auto keyed = [&](QSize size, const QByteArray& keyUri) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::green);
        image.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(keyUri));
        image.setText(QStringLiteral("Thumb::MTime"), QString::number(qint64(st.st_mtime)));
        return image;
    };
    ASSERT_TRUE(QDir().mkpath(cacheRoot + QStringLiteral("/normal")));
    const QString target = cacheFile(file);
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere.png");

    const std::function<void()> plants[] = {
        [&] { writeRawFile(target.toUtf8(), "\x89PNG\r\n\x1a\n garbage"); },
        [&] { keyed(QSize(128, 96), "file:///another/file.png").save(target, "png"); },
        [&] { keyed(QSize(2000, 1500), uri).save(target, "png"); }, // larger than its flavour
        [&] {
            keyed(QSize(128, 96), uri).save(elsewhere, "png");
            ::symlink(elsewhere.toUtf8().constData(), target.toUtf8().constData());
        },
    };
    for (std::size_t i = 0; i < std::size(plants); ++i) {
        QFile::remove(target);
        plants[i]();
        const PictureThumbnailer::Result result = thumbnailer->make(file);
        EXPECT_EQ(result.status, Status::Made) << "plant " << i;
        EXPECT_EQ(QColor(result.thumbnail.pixel(45, 30)), QColor(Qt::red)) << "plant " << i;
    }
    // The link was replaced by our thumbnail; what it pointed to is untouched.
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(QImage(elsewhere).size(), QSize(128, 96));
}

} // namespace

namespace {

QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

void put16(QByteArray& out, quint32 v) {
    out.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF));
}
void put32(QByteArray& out, quint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// EXIF data (little-endian TIFF): the orientation in the first directory, the thumbnail's JPEG
// in the second.
QByteArray exifOf(int orientation, const QByteArray& thumbnail) {
    QByteArray tiff("II*\0", 4);
    put32(tiff, 8);
    put16(tiff, 1); // first directory at 8: one entry
    put16(tiff, 0x0112);
    put16(tiff, 3);
    put32(tiff, 1);
    put32(tiff, quint32(orientation));
    put32(tiff, 26); // the second directory at 26: two entries
    put16(tiff, 2);
    put16(tiff, 0x0201);
    put16(tiff, 4);
    put32(tiff, 1);
    put32(tiff, 26 + 2 + 24 + 4);
    put16(tiff, 0x0202);
    put16(tiff, 4);
    put32(tiff, 1);
    put32(tiff, quint32(thumbnail.size()));
    put32(tiff, 0);
    return QByteArray("Exif\0\0", 6) + tiff + thumbnail;
}

// A JPEG photo of one colour with an APP1 segment holding exif right after its start.
QByteArray photoWithExif(QSize size, QColor colour, const QByteArray& exif) {
    QImage photo(size, QImage::Format_RGB32);
    photo.fill(colour);
    const QByteArray jpeg = jpegOf(photo);
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xFF));
    return jpeg.left(2) + segment + exif + jpeg.mid(2);
}

QImage halves(QSize size, QColor left, QColor right) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(left);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = size.width() / 2; x < size.width(); ++x) {
            image.setPixel(x, y, right.rgb());
        }
    }
    return image;
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

} // namespace

TEST_F(CacheFixture, EmbeddedThumbnailsOfTheRightSizeAndShapeAreTakenTurnedAsThePhoto) {
    const QByteArray blue = jpegOf(halves(QSize(160, 120), Qt::blue, Qt::blue));
    const struct {
        const char* name;
        QSize photo;
        QByteArray exif;
        Status status;
        bool turned;   // the photo is shown a quarter turned
        QColor top;    // 10 pixels inside the picture's top edge, in the middle
        QColor bottom; // 10 pixels inside its bottom edge
    } cases[] = {
        {"160 x 120 of a 4:3 photo", QSize(800, 600), exifOf(1, blue), Status::Embedded, false,
         Qt::blue, Qt::blue},
        {"too small for the cache", QSize(800, 600),
         exifOf(1, jpegOf(halves(QSize(100, 75), Qt::blue, Qt::blue))), Status::Made, false,
         Qt::red, Qt::red},
        {"padded to another shape", QSize(900, 600), exifOf(1, blue), Status::Made, false, Qt::red,
         Qt::red},
        // Turned a quarter clockwise: the stored left half (green) comes on top.
        {"orientation 6", QSize(800, 600),
         exifOf(6, jpegOf(halves(QSize(160, 120), Qt::green, Qt::blue))), Status::Embedded, true,
         Qt::green, Qt::blue},
        {"no room for the second directory", QSize(800, 600), exifOf(1, blue).left(6 + 26 + 2),
         Status::Made, false, Qt::red, Qt::red},
        {"thumbnail cut short", QSize(800, 600), exifOf(1, blue).chopped(blue.size() / 2),
         Status::Made, false, Qt::red, Qt::red},
        {"not a JPEG inside", QSize(800, 600), exifOf(1, QByteArray(500, 'x')), Status::Made, false,
         Qt::red, Qt::red},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("photo%1.jpg").arg(n++);
        ASSERT_TRUE(writeRawFile((pictures + QLatin1Char('/') + name).toUtf8(),
                                 photoWithExif(c.photo, Qt::red, c.exif)));
        const PictureThumbnailer::Result result = thumbnailer->make(path(name));
        EXPECT_EQ(result.status, c.status);
        const QSize shown = c.turned ? c.photo.transposed() : c.photo;
        EXPECT_EQ(result.pictureSize, shown);
        const QRect target = PictureThumbnailer::placement(shown);
        ASSERT_FALSE(result.thumbnail.isNull());
        EXPECT_TRUE(near(result.thumbnail.pixel(target.center().x(), target.top() + 10), c.top));
        EXPECT_TRUE(
            near(result.thumbnail.pixel(target.center().x(), target.bottom() - 10), c.bottom));
        // Either way the cache gets a thumbnail of the shown shape.
        const QImage stored(cacheFile(path(name)), "png");
        EXPECT_EQ(stored.size(), shown.scaled(128, 128, Qt::KeepAspectRatio));
    }
}
