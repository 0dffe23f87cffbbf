// The icon reader: icons of programs, libraries and icon files, what is written from them, and
// damaged or hostile files, which must give no icons and never crash, hang or allocate much.
#include "viewer/iconlisting.h"
#include "viewer/iconresources.h"

#include "viewertestdata.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using viewer::IconListing;
using viewer::IconResources;

namespace {

// The colours the fixture script gives icons 0 to 4.
const QRgb fixtureColours[] = {qRgb(200, 30, 30), qRgb(30, 160, 60), qRgb(40, 70, 200),
                               qRgb(220, 190, 20), qRgb(140, 50, 160)};

bool near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8;
}

} // namespace

TEST(IconResources, ProgramsLibrariesAndIconFiles) {
    struct Case {
        const char* file;
        std::vector<int> imagesPerIcon;
    };
    // five.exe is PE32+, five32.dll PE32; the named group comes first, then the numbered ones.
    const Case cases[] = {
        {"five.exe", {4, 2, 2, 1, 1}},
        {"five32.dll", {4, 2, 2, 1, 1}},
        {"sample.ico", {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const IconResources icons = IconResources::read(viewerData(QString::fromUtf8(c.file)));
        ASSERT_EQ(icons.count(), int(c.imagesPerIcon.size()));
        for (int i = 0; i < icons.count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(int(icons.icon(i).size()), c.imagesPerIcon[std::size_t(i)]);
            const QImage image = icons.image(i, 32);
            ASSERT_EQ(image.size(), QSize(32, 32));
            EXPECT_TRUE(near(image.pixel(16, 16), fixtureColours[i]))
                << std::hex << image.pixel(16, 16);
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corner is transparent";
        }
    }
}

TEST(IconResources, EveryImageKindDecodes) {
    // Icon 0 holds an 8-bit, a 32-bit, a 24-bit and a PNG image; icon 2 a 4-bit and a 1-bit.
    const IconResources icons = IconResources::read(viewerData("five.exe"));
    ASSERT_EQ(icons.count(), 5);
    for (const int size : {16, 32, 48, 256}) {
        SCOPED_TRACE(size);
        const QImage image = icons.image(0, size);
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(near(image.pixel(size / 2, size / 2), fixtureColours[0]));
    }
    EXPECT_TRUE(near(icons.image(2, 16).pixel(8, 8), fixtureColours[2]));
    // Only a 256 x 256 PNG: drawn small.
    EXPECT_TRUE(near(icons.image(4, 32).pixel(16, 16), fixtureColours[4]));
}

TEST(IconResources, IcoFileHoldsEveryImageOfTheIcon) {
    const IconResources icons = IconResources::read(viewerData("five32.dll"));
    ASSERT_EQ(icons.count(), 5);
    for (int i = 0; i < icons.count(); ++i) {
        SCOPED_TRACE(i);
        const QByteArray ico = icons.icoFile(i);
        const IconResources again = IconResources::fromBytes(ico);
        ASSERT_EQ(again.count(), 1);
        EXPECT_EQ(again.icon(0).size(), icons.icon(i).size());
        EXPECT_TRUE(near(again.image(0, 32).pixel(16, 16), fixtureColours[i]));
        // Qt's own reader takes it too.
        QBuffer buffer(const_cast<QByteArray*>(&ico));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "ico");
        EXPECT_EQ(reader.imageCount(), int(icons.icon(i).size()));
        EXPECT_FALSE(reader.read().isNull());
    }
}

TEST(IconResources, BitmapIsTheIconOnWhite) {
    const IconResources icons = IconResources::read(viewerData("five.exe"));
    for (int i = 0; i < icons.count(); ++i) {
        SCOPED_TRACE(i);
        const QImage bmp = QImage::fromData(icons.bmpFile(i), "BMP");
        ASSERT_EQ(bmp.size(), QSize(32, 32));
        EXPECT_TRUE(near(bmp.pixel(16, 16), fixtureColours[i]));
        EXPECT_EQ(bmp.pixel(0, 0), qRgb(255, 255, 255));
    }
}

TEST(IconResources, WrittenFilesAreReadByImageMagick) {
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    if (identify.isEmpty()) {
        GTEST_SKIP() << "identify (imagemagick) is not installed";
    }
    QTemporaryDir dir;
    const IconResources icons = IconResources::read(viewerData("five.exe"));
    writeBytes(dir.filePath("out-0.ico"), icons.icoFile(0));
    writeBytes(dir.filePath("out0.bmp"), icons.bmpFile(0));
    QProcess process;
    process.start(identify, {dir.filePath("out-0.ico"), dir.filePath("out0.bmp")});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("out-0.ico[3] PNG 256x256")))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QRegularExpression(QStringLiteral("out0.bmp BMP3? 32x32"))))
        << output.toStdString();
}

TEST(IconResources, FilesWithoutIcons) {
    QTemporaryDir dir;
    writeBytes(dir.filePath("empty"), QByteArray());
    writeBytes(dir.filePath("mz"), QByteArray("MZ"));
    writeBytes(dir.filePath("text.txt"), QByteArray("hello world\n"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(dir.filePath("photo.jpg"), "JPG");
    for (const char* name : {"empty", "mz", "text.txt", "photo.jpg", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(IconResources::read(dir.filePath(QString::fromUtf8(name))).count(), 0);
    }
    // A program without resources: the fixture program with its resource directory entry
    // cleared.
    QByteArray exe = readAll(viewerData("five.exe"));
    ASSERT_FALSE(exe.isEmpty());
    const qint64 pe = qFromLittleEndian<quint32>(exe.constData() + 0x3C);
    const qint64 resourceEntry = pe + 24 + 112 + 16;
    std::memset(exe.data() + resourceEntry, 0, 8);
    EXPECT_EQ(IconResources::fromBytes(exe).count(), 0);
}

TEST(IconResources, HostileFilesGiveNoIcons) {
    const QDir hostile(viewerData("hostile"));
    const QStringList files = hostile.entryList(QDir::Files);
    ASSERT_GE(files.size(), 15);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QElapsedTimer timer;
        timer.start();
        const IconListing::Result listed = IconListing::run(hostile.filePath(name), 32);
        EXPECT_TRUE(listed.rows.empty());
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

TEST(IconResources, TruncatedFilesNeverCrash) {
    for (const char* name : {"five32.dll", "five.exe", "sample.ico"}) {
        SCOPED_TRACE(name);
        const QByteArray whole = readAll(viewerData(QString::fromUtf8(name)));
        ASSERT_FALSE(whole.isEmpty());
        const int full = IconResources::fromBytes(whole).count();
        for (qsizetype length = 0; length < whole.size(); length += 1 + length / 16) {
            const IconResources icons = IconResources::fromBytes(whole.left(length));
            EXPECT_LE(icons.count(), full);
            for (int i = 0; i < icons.count(); ++i) {
                (void)icons.image(i, 32);
                (void)icons.icoFile(i);
            }
        }
    }
}

TEST(IconResources, RandomDamageNeverCrashes) {
    const QByteArray whole = readAll(viewerData("five32.dll"));
    QRandomGenerator random(15);
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = whole;
        for (int i = 0; i < 8; ++i) {
            damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
        }
        const IconResources icons = IconResources::fromBytes(damaged);
        for (int i = 0; i < icons.count(); ++i) {
            (void)icons.image(i, 32);
        }
    }
}

TEST(IconResources, FiftyIcons) {
    const IconListing::Result listed = IconListing::run(viewerData("fifty.dll"), 32);
    EXPECT_EQ(listed.icons.count(), 50);
    ASSERT_EQ(listed.rows.size(), 50u);
    EXPECT_EQ(listed.rows.back().index, 49);
}

TEST(IconResources, ListingStops) {
    std::atomic<bool> stop{true};
    const IconListing::Result listed = IconListing::run(viewerData("fifty.dll"), 32, &stop);
    EXPECT_TRUE(listed.stopped);
    EXPECT_TRUE(listed.rows.empty());
}
