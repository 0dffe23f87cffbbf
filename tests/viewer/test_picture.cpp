// Fitting a picture into the picture box, and decoding it at the size it is shown.
#include "viewer/imagebuffer.h"
#include "viewer/picturefit.h"
#include "viewer/pictureformat.h"
#include "viewer/pictureloader.h"

#include "support/fifowatch.h"
#include "viewertestdata.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using viewer::PictureFit;
using viewer::PictureLoader;

namespace {

// A JPEG whose left half is red and right half blue, with an EXIF orientation when given.
QByteArray halvesJpeg(QSize size, int orientation = 0) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() / 2; ++x) {
            image.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image));
    if (orientation == 0) {
        return jpeg;
    }
    // An APP1 segment right after the start marker: "Exif", a little-endian TIFF header and
    // one directory entry, Orientation (0x0112), SHORT, 1 value.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    tiff += QByteArray("\x01\0", 2);                     // one entry
    tiff += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);   // tag, type, count
    tiff += char(orientation) + QByteArray("\0\0\0", 3); // value
    tiff += QByteArray("\0\0\0\0", 4);                   // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    const QByteArray segment =
        QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

bool reddish(QRgb c) {
    return qRed(c) > 200 && qBlue(c) < 60;
}
bool bluish(QRgb c) {
    return qBlue(c) > 200 && qRed(c) < 60;
}

} // namespace

TEST(PictureFit, ShrinksCentresAndFrames) {
    struct Case {
        const char* name;
        QSize picture;
        QRect target;
        bool scaled;
        QRect frame;
    };
    // The box is 1004 x 800: the display bitmap is 1000 x 800. The strip's panel is 900 x 40.
    const Case cases[] = {
        {"wider and taller, limited by the width",
         {3000, 1000},
         {2, 233, 996, 332},
         true,
         {2, 233, 996, 332}},
        {"wider and taller, limited by the height",
         {2000, 3000},
         {234, 2, 530, 796},
         true,
         {234, 2, 530, 796}},
        {"wider only", {3000, 100}, {0, 383, 1000, 33}, true, {0, 383, 1000, 33}},
        {"taller only", {500, 2000}, {400, 0, 200, 800}, true, {400, 0, 200, 800}},
        {"fits: centred at its own size, frames around the whole box",
         {200, 100},
         {400, 350, 200, 100},
         false,
         {0, 0, 1000, 800}},
        {"exactly the box", {1000, 800}, {0, 0, 1000, 800}, false, {0, 0, 1000, 800}},
        {"an icon: frames tightly around it",
         {16, 16},
         {492, 392, 16, 16},
         false,
         {488, 388, 24, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const viewer::PictureLayout layout =
            PictureFit::fit(QSize(1004, 800), c.picture, QSize(900, 40));
        EXPECT_EQ(layout.bitmap, QSize(1000, 800));
        EXPECT_EQ(layout.target, c.target);
        EXPECT_EQ(layout.scaled, c.scaled);
        EXPECT_EQ(layout.frame, c.frame);
    }
    // No room at all.
    EXPECT_TRUE(PictureFit::fit(QSize(3, 800), QSize(10, 10), QSize(900, 40)).target.isEmpty());
    EXPECT_TRUE(PictureFit::fit(QSize(1004, 800), QSize(0, 0), QSize(900, 40)).target.isEmpty());
}

TEST(PictureLoader, DecodesAtTheShownSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.jpg");
    writeBytes(path, halvesJpeg(QSize(3000, 1000)));
    const PictureLoader::Result result =
        PictureLoader::load(path, QSize(1004, 800), QSize(900, 40));
    ASSERT_EQ(result.status, PictureLoader::Status::Decoded) << result.error.toStdString();
    EXPECT_EQ(result.size, QSize(3000, 1000));
    EXPECT_EQ(result.image.size(), QSize(996, 332));
    EXPECT_EQ(result.layout.target, QRect(2, 233, 996, 332));
    EXPECT_EQ(result.fileSize, QFileInfo(path).size());
    EXPECT_TRUE(reddish(result.image.pixel(100, 100)));
    EXPECT_TRUE(bluish(result.image.pixel(900, 100)));
    EXPECT_EQ(PictureLoader::caption(path, result.size, 1234567),
              path +
                  QStringLiteral("   Image Size: (3000 x 1000) px FileSize: 1,234,567 bytes   "));
}

TEST(PictureLoader, ShrinksEverySizeToTheTarget) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QSize picture;
        QSize box;
    };
    const Case cases[] = {
        {"scaled by the decoder to whole pixels, then a little more", {3000, 1000}, {1004, 800}},
        {"no whole pixels at the decoder's scale", {3001, 1003}, {1004, 800}},
        {"far smaller than the decoder's smallest scale", {3000, 1000}, {104, 150}},
        {"a little smaller", {1200, 700}, {1004, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(
            QStringLiteral("%1x%2.jpg").arg(c.picture.width()).arg(c.picture.height()));
        writeBytes(path, halvesJpeg(c.picture));
        const PictureLoader::Result result = PictureLoader::load(path, c.box, QSize(90, 40));
        ASSERT_EQ(result.status, PictureLoader::Status::Decoded) << result.error.toStdString();
        ASSERT_TRUE(result.layout.scaled);
        ASSERT_EQ(result.image.size(), result.layout.target.size());
        const int w = result.image.width();
        const int h = result.image.height();
        EXPECT_TRUE(reddish(result.image.pixel(w / 4, h / 2)));
        EXPECT_TRUE(bluish(result.image.pixel(3 * w / 4, h / 2)));
        EXPECT_TRUE(reddish(result.image.pixel(0, h - 1)));
        EXPECT_TRUE(bluish(result.image.pixel(w - 1, 0)));
    }
}

TEST(ImageBuffer, LargeImagesAreUsableAndOutliveTheirCopies) {
    for (const QSize size : {QSize(1500, 1000), QSize(10, 10), QSize(0, 5)}) {
        SCOPED_TRACE(size.width());
        QImage image = viewer::ImageBuffer::create(size, QImage::Format_RGB32);
        if (size.isEmpty()) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        image.fill(Qt::red);
        QImage copy = image;
        image = QImage();
        copy.setPixel(size.width() - 1, size.height() - 1, qRgb(0, 0, 255));
        EXPECT_TRUE(reddish(copy.pixel(0, 0)));
        EXPECT_TRUE(bluish(copy.pixel(size.width() - 1, size.height() - 1)));
    }
}

TEST(PictureLoader, AppliesTheExifOrientation) {
    QTemporaryDir dir;
    const QString path = dir.filePath("turned.jpg");
    // Orientation 6: the stored picture is shown turned a quarter clockwise, so its left half
    // becomes the top half.
    writeBytes(path, halvesJpeg(QSize(300, 100), 6));
    EXPECT_EQ(PictureLoader::pictureSize(path), QSize(100, 300));
    const PictureLoader::Result shown = PictureLoader::load(path, QSize(1004, 800), QSize(900, 40));
    ASSERT_EQ(shown.status, PictureLoader::Status::Decoded);
    EXPECT_EQ(shown.image.size(), QSize(100, 300));
    EXPECT_TRUE(reddish(shown.image.pixel(50, 20)));
    EXPECT_TRUE(bluish(shown.image.pixel(50, 280)));
    // Shrunk: the scaled size is asked for before the turn.
    const PictureLoader::Result small = PictureLoader::load(path, QSize(104, 150), QSize(90, 40));
    ASSERT_EQ(small.status, PictureLoader::Status::Decoded);
    EXPECT_EQ(small.image.size(), small.layout.target.size());
    EXPECT_LT(small.image.width(), small.image.height());
    EXPECT_TRUE(reddish(small.image.pixel(small.image.width() / 2, 5)));
}

TEST(PictureLoader, APictureIsDecodedFromItsOwnBytesOnly) {
    QTemporaryDir dir;
    // A real picture, and a FIFO, that an SVG drawing could pull in.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("red.png"), "png"));
    const QByteArray pipe = QFile::encodeName(dir.filePath("pipe"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    auto drawingOf = [](const QByteArray& href) {
        return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"40\" height=\"40\">"
               "<rect width=\"40\" height=\"40\" fill=\"blue\"/><image width=\"40\" "
               "height=\"40\" xlink:href=\"" +
               href + "\"/></svg>\n";
    };
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"local.png", drawingOf(QFile::encodeName(dir.filePath("red.png")))},
        {"uri.jpg", drawingOf("file://" + QFile::encodeName(dir.filePath("red.png")))},
        {"pipe.png", drawingOf(pipe)},
        {"plain.gif", drawingOf("")},
        {"drawing.tga", drawingOf(pipe)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromUtf8(c.name));
        writeBytes(file, c.content);
        const FifoWatch watch(pipe);
        const PictureLoader::Result result =
            PictureLoader::load(file, QSize(500, 400), QSize(400, 40));
        EXPECT_EQ(result.status, PictureLoader::Status::NotDecodable);
        EXPECT_TRUE(result.image.isNull());
        EXPECT_FALSE(PictureLoader::pictureSize(file).isValid());
        EXPECT_FALSE(watch.opened());
    }
}

TEST(PictureFormat, SvgThatNamesAnythingOutsideItselfIsTold) {
    auto svg = [](const char* body) {
        return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\">") +
               body + "</svg>";
    };
    struct Case {
        const char* name;
        QByteArray document;
        bool external;
    };
    const Case cases[] = {
        {"shapes only", svg("<rect width=\"4\" height=\"4\" fill=\"url(#g)\"/>"), false},
        {"inline picture", svg("<image xlink:href=\"data:image/png;base64,AAAA\"/>"), false},
        {"internal use", svg("<use xlink:href=\"#a\"/>"), false},
        {"image of a path", svg("<image xlink:href=\"/dev/zero\"/>"), true},
        {"image of a file URI", svg("<image xlink:href=\"file:///etc/shadow\"/>"), true},
        {"plain href", svg("<image href=\"x.png\"/>"), true},
        {"use of another file", svg("<use xlink:href=\"other.svg#a\"/>"), true},
        {"style url", svg("<rect style=\"fill:url( 'x.svg#a')\"/>"), true},
        {"style import", svg("<style>@import url(#x);</style>"), true},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" +
             svg("<text>&e;</text>"),
         true},
        {"stylesheet instruction", "<?xml-stylesheet href=\"a.css\"?>" + svg(""), true},
        {"not well-formed", "<svg><image", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(viewer::PictureFormat::hasExternalReferences(c.document), c.external) << c.name;
    }
}

TEST(PictureLoader, WhatDoesNotDecode) {
    QTemporaryDir dir;
    writeBytes(dir.filePath("text.png"), QByteArray("no picture here\n"));
    writeBytes(dir.filePath("drawing.emf"), QByteArray(200, '\x01'));
    writeBytes(dir.filePath("empty.jpg"), QByteArray());
    writeBytes(dir.filePath("really-a-jpeg.png"), halvesJpeg(QSize(40, 20)));
    // TGA has no signature: the extension tells.
    QByteArray tga("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x02\0\x18\x20", 18);
    tga += QByteArray(12, '\x7F');
    tga += QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.\0", 18);
    writeBytes(dir.filePath("tiny.tga"), tga);
    ASSERT_EQ(::mkfifo(dir.filePath("pipe.png").toUtf8().constData(), 0644), 0);
    struct Case {
        const char* name;
        PictureLoader::Status status;
    };
    const Case cases[] = {
        {"text.png", PictureLoader::Status::NotDecodable},
        {"drawing.emf", PictureLoader::Status::NotDecodable},
        {"empty.jpg", PictureLoader::Status::NotDecodable},
        {"pipe.png", PictureLoader::Status::NotDecodable},
        {"missing.png", PictureLoader::Status::Missing},
        {"really-a-jpeg.png", PictureLoader::Status::Decoded},
        {"tiny.tga", PictureLoader::Status::Decoded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureLoader::Result result = PictureLoader::load(
            dir.filePath(QString::fromUtf8(c.name)), QSize(500, 400), QSize(400, 40));
        EXPECT_EQ(result.status, c.status) << result.error.toStdString();
        if (c.status != PictureLoader::Status::Decoded) {
            EXPECT_FALSE(result.error.isEmpty());
        }
    }
}
