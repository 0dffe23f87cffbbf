// What the quick view reads of a file: a picture at the box's size, a text or the bytes for
// hex, chosen by the extension as the viewer chooses; at most ReadLimit bytes of a large file;
// a FIFO never opened; a load the cursor left stops.
#include "viewer/quickviewloader.h"

#include "platform/texts.h"
#include "viewertestdata.h"

#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>

using viewer::QuickViewLoader;
using Kind = QuickViewLoader::Result::Kind;

TEST(QuickViewLoader, ShowsEachKindAsTheViewerWould) {
    QTemporaryDir dir;
    const QString picture = dir.filePath("green.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(picture));
    writeBytes(dir.filePath("notes.txt"), "first\nsecond\n");
    writeBytes(dir.filePath("data.bin"), QByteArray("\x01\x02\x03", 3));
    writeBytes(dir.filePath("fake.png"), "no picture here");
    ASSERT_EQ(::mkfifo(dir.filePath("pipe.txt").toUtf8().constData(), 0644), 0);
    const platform::Texts english(true);

    const QuickViewLoader::Result p = QuickViewLoader::load(picture, QSize(400, 300));
    ASSERT_EQ(p.kind, Kind::Picture);
    EXPECT_EQ(p.pictureSize, QSize(40, 30));
    EXPECT_FALSE(p.image.isNull());
    EXPECT_EQ(QuickViewLoader::caption(picture, p, english).toStdString(),
              "green.png   40 x 30 px, " + english.size(std::uint64_t(p.fileSize)).toStdString());

    const QuickViewLoader::Result t = QuickViewLoader::load(dir.filePath("notes.txt"), {});
    ASSERT_EQ(t.kind, Kind::Text);
    EXPECT_EQ(t.text->line(1), "second");
    EXPECT_EQ(QuickViewLoader::caption(dir.filePath("notes.txt"), t, english),
              "notes.txt   13 bytes");

    const QuickViewLoader::Result h = QuickViewLoader::load(dir.filePath("data.bin"), {});
    ASSERT_EQ(h.kind, Kind::Hex);
    EXPECT_EQ(h.bytes, QByteArray("\x01\x02\x03", 3));
    EXPECT_FALSE(h.partial);

    // A picture by its name that holds none: its bytes.
    EXPECT_EQ(QuickViewLoader::load(dir.filePath("fake.png"), QSize(100, 100)).kind, Kind::Hex);

    for (const char* name : {"pipe.txt", "missing.txt", "missing.png"}) {
        SCOPED_TRACE(name);
        const QuickViewLoader::Result m = QuickViewLoader::load(dir.filePath(name), {100, 100});
        EXPECT_EQ(m.kind, Kind::Message);
        EXPECT_FALSE(m.message.isEmpty());
    }
}

TEST(QuickViewLoader, ALargeFileIsReadOnlyAtItsStartAndALoadLeftBehindStops) {
    QTemporaryDir dir;
    const QString big = dir.filePath("big.log");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(QuickViewLoader::ReadLimit * 3));
    }
    const QuickViewLoader::Result r = QuickViewLoader::load(big, {});
    ASSERT_EQ(r.kind, Kind::Text);
    EXPECT_TRUE(r.partial);
    EXPECT_EQ(r.fileSize, QuickViewLoader::ReadLimit * 3);
    const platform::Texts english(true);
    EXPECT_EQ(QuickViewLoader::caption(big, r, english),
              "big.log   the first 8.00 MiB of 24.00 MiB; F3 shows all of it");

    std::atomic<bool> stop{true};
    EXPECT_TRUE(QuickViewLoader::load(big, {}, &stop).stopped);
}
