// The hex view's document: the line format, which lines exist, reads far into huge files, and
// files that are too large, empty, not regular, or cut short while they are shown.
#include "viewer/hexdocument.h"
#include "viewer/viewedfile.h"

#include "viewertestdata.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using viewer::HexDocument;

namespace {

constexpr qint64 GiB = qint64(1) << 30;

QString line(const char* hexAndChars) {
    return QString::fromUtf8(hexAndChars);
}

// A sparse file of the given size.
void makeSparse(const QString& path, qint64 size) {
    const int fd = ::open(path.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
    ::close(fd);
}

} // namespace

TEST(HexDocument, LineFormat) {
    const unsigned char mz[16] = {0x4D, 0x5A, 0x90, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    const unsigned char abcd[4] = {'A', 'B', 'C', 'D'};
    // Twelve blank byte columns around the middle bar.
    const QString gap =
        QString(13, QLatin1Char(' ')) + QLatin1Char('|') + QString(25, QLatin1Char(' '));
    const unsigned char unit[16] = {0x1F, 'x',  0x20, 0x7E, 0x80, 0x8A, 0xE1, 0xF5,
                                    0x1E, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F};
    struct Case {
        const char* name;
        qint64 line;
        qint64 fileSize;
        const unsigned char* bytes;
        int count;
        QString expected;
    };
    const Case cases[] = {
        {"a full line that is not the last", 0, 100, mz, 16,
         line("000000000: 4D 5A 90 00 03 00 00 00 | 04 00 00 00 FF FF 00 00 | MZ\xC2\x90"
              ".........\xCB\x99\xCB\x99..")},
        {"the last four bytes of a 20-byte file", 1, 20, abcd, 4,
         line("000000010: 41 42 43 44") + gap + line("| ABCD")},
        {"the offset grows past nine digits", qint64(0x123456789A), qint64(0x123456789A4), abcd, 4,
         line("123456789A0: 41 42 43 44") + gap + line("| ABCD")},
        {"0x1F is a dot in a full line", 0, 17, unit, 16,
         line("000000000: 1F 78 20 7E 80 8A E1 F5 | 1E 1F 1F 1F 1F 1F 1F 1F | .x ~\xE2\x82\xAC"
              "\xC5\xA0\xC3\xA1\xC5\x91........")},
        {"0x1F is itself in the last line", 0, 16, unit, 16,
         line("000000000: 1F 78 20 7E 80 8A E1 F5 | 1E 1F 1F 1F 1F 1F 1F 1F | \x1Fx ~\xE2\x82\xAC"
              "\xC5\xA0\xC3\xA1\xC5\x91.\x1F\x1F\x1F\x1F\x1F\x1F\x1F")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HexDocument::formatLine(c.line, c.fileSize, c.bytes, c.count), c.expected);
    }
}

TEST(HexDocument, LinesThatExist) {
    QTemporaryDir dir;
    struct Case {
        qint64 size;
        qint64 lastLine;
    };
    const Case cases[] = {{0, -1}, {10, 0}, {16, 0}, {20, 1}, {32, 1}, {33, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QString path = dir.filePath(QString::number(c.size));
        QByteArray bytes(c.size, 'a');
        writeBytes(path, bytes);
        HexDocument doc;
        ASSERT_EQ(doc.open(path), 0);
        EXPECT_EQ(doc.fileSize(), c.size);
        EXPECT_EQ(doc.lastLine(), c.lastLine);
        EXPECT_EQ(doc.readable(), c.size > 0);
        for (qint64 n = 0; n <= c.lastLine; ++n) {
            EXPECT_FALSE(doc.lineText(n).isEmpty()) << n;
        }
        EXPECT_TRUE(doc.lineText(c.lastLine + 1).isEmpty());
        EXPECT_TRUE(doc.lineText(-1).isEmpty());
    }
    // 20 bytes: the second line has four byte columns, twelve blank ones and four characters.
    writeBytes(dir.filePath("twenty"), QByteArray("0123456789abcdefWXYZ"));
    HexDocument doc;
    ASSERT_EQ(doc.open(dir.filePath("twenty")), 0);
    EXPECT_EQ(doc.lineText(1), QStringLiteral("000000010: 57 58 59 5A") +
                                   QString(13, QLatin1Char(' ')) + QLatin1Char('|') +
                                   QString(25, QLatin1Char(' ')) + QStringLiteral("| WXYZ"));
}

TEST(HexDocument, AFileOfSizeZeroShowsWhatItHolds) {
    // The kernel makes the content of /proc files when they are read; their size says 0.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray start = maps.read(16);
    ASSERT_EQ(start.size(), 16);
    HexDocument doc;
    ASSERT_EQ(doc.open(QStringLiteral("/proc/self/maps")), 0);
    EXPECT_TRUE(doc.readable());
    EXPECT_GT(doc.fileSize(), 16);
    EXPECT_TRUE(doc.lineText(0).endsWith(QString::fromLatin1(start)))
        << doc.lineText(0).toStdString();
    EXPECT_FALSE(doc.lineText(doc.lastLine()).isEmpty());
    EXPECT_TRUE(doc.lineText(doc.lastLine() + 1).isEmpty());
    // A really empty file still shows nothing.
    QTemporaryDir dir;
    writeBytes(dir.filePath("empty"), QByteArray());
    ASSERT_EQ(doc.open(dir.filePath("empty")), 0);
    EXPECT_FALSE(doc.readable());
    EXPECT_TRUE(doc.lineText(0).isEmpty());
}

TEST(HexDocument, AJumpAnywhereInAHugeFileCostsOneRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big");
    makeSparse(path, 100 * GiB);
    HexDocument doc;
    ASSERT_EQ(doc.open(path), 0);
    EXPECT_EQ(doc.reads(), 0) << "opening reads nothing";
    EXPECT_EQ(doc.lineText(0).left(10), QStringLiteral("000000000:"));
    // Far jumps forward and back, each followed by a screen drawn from top to bottom.
    const qint64 jumps[] = {4 * GiB / 16, doc.lastLine() - 49, 70 * GiB / 16, 1};
    int reads = doc.reads();
    for (const qint64 first : jumps) {
        SCOPED_TRACE(first);
        for (qint64 line = first; line < first + 50; ++line) {
            ASSERT_TRUE(doc.lineText(line).startsWith(
                QStringLiteral("%1:").arg(line * 16, 9, 16, QLatin1Char('0')).toUpper()));
        }
        EXPECT_EQ(doc.reads(), reads + 1);
        reads = doc.reads();
    }
}

namespace {

// Writes text at offset into an existing file.
void writeAt(const QString& path, qint64 offset, const char* text) {
    const int fd = ::open(path.toUtf8().constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const auto length = std::strlen(text);
    ASSERT_EQ(::pwrite(fd, text, length, off_t(offset)), ssize_t(length));
    ::close(fd);
}

} // namespace

TEST(HexDocument, ScreensShowTheBytesPastFourGibibytesAndAtTheEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big");
    const qint64 size = 10 * GiB + 20;
    makeSparse(path, size);
    // Lines on both sides of 4 GiB (past 32-bit offsets), and the short last line.
    writeAt(path, 4 * GiB - 16, "ABCDEFGHIJKLMNOPabcdefghijklmnop");
    writeAt(path, size - 20, "0123456789abcdefWXYZ");
    HexDocument doc;
    ASSERT_EQ(doc.open(path), 0);
    ASSERT_FALSE(doc.lineText(0).isEmpty());
    const qint64 before = 4 * GiB / 16 - 1;
    const QString screen[] = {doc.lineText(before - 1), doc.lineText(before),
                              doc.lineText(before + 1), doc.lineText(before + 2)};
    EXPECT_EQ(doc.reads(), 2) << "a screen drawn from top to bottom is read at once";
    EXPECT_TRUE(screen[0].endsWith(QStringLiteral(" | ................")));
    EXPECT_EQ(screen[1], QStringLiteral("0FFFFFFF0: 41 42 43 44 45 46 47 48 | 49 4A 4B 4C 4D 4E "
                                        "4F 50 | ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(screen[2], QStringLiteral("100000000: 61 62 63 64 65 66 67 68 | 69 6A 6B 6C 6D 6E "
                                        "6F 70 | abcdefghijklmnop"));
    EXPECT_TRUE(screen[3].startsWith(QStringLiteral("100000010: 00 00")));
    // The same lines read one by one from the far side give the same text.
    EXPECT_EQ(doc.lineText(before + 1), screen[2]);
    EXPECT_EQ(doc.lineText(before), screen[1]);
    EXPECT_EQ(doc.lineText(doc.lastLine() - 1),
              QStringLiteral("280000000: 30 31 32 33 34 35 36 37 | 38 39 61 62 63 64 65 66 | "
                             "0123456789abcdef"));
    EXPECT_EQ(doc.lineText(doc.lastLine()),
              QStringLiteral("280000010: 57 58 59 5A") + QString(13, QLatin1Char(' ')) +
                  QLatin1Char('|') + QString(25, QLatin1Char(' ')) + QStringLiteral("| WXYZ"));
}

TEST(HexDocument, EveryRedrawShowsTheFileAsItIsNow) {
    QTemporaryDir dir;
    const QString path = dir.filePath("changes");
    writeBytes(path, QByteArray(1 << 20, 'x'));
    HexDocument doc;
    ASSERT_EQ(doc.open(path), 0);
    for (qint64 n = 0; n < 50; ++n) {
        ASSERT_TRUE(doc.lineText(n).endsWith(QString(16, QLatin1Char('x'))));
    }
    writeAt(path, 0, "changed");
    // A redraw starts again at the top: it reads the file afresh.
    EXPECT_TRUE(doc.lineText(0).endsWith(QStringLiteral("changedxxxxxxxxx")));
    writeAt(path, 16, "again");
    EXPECT_TRUE(doc.lineText(1).endsWith(QString(16, QLatin1Char('x'))))
        << "the rest of the screen comes from the read for its first line";
    EXPECT_TRUE(doc.lineText(1).endsWith(QStringLiteral("againxxxxxxxxxxx")));
    // Cut short in the middle of a line: the bytes it had are gone, the line shows nothing.
    ASSERT_EQ(::truncate(path.toUtf8().constData(), 100), 0);
    EXPECT_FALSE(doc.lineText(5).isEmpty());
    EXPECT_TRUE(doc.lineText(6).isEmpty());
    EXPECT_TRUE(doc.lineText(7).isEmpty());
}

TEST(HexDocument, FilesOfHalfATebibyteAreRefused) {
    QTemporaryDir dir;
    makeSparse(dir.filePath("huge"), HexDocument::SizeLimit);
    makeSparse(dir.filePath("just-below"), HexDocument::SizeLimit - 1);
    HexDocument doc;
    EXPECT_EQ(doc.open(dir.filePath("huge")), EFBIG);
    EXPECT_EQ(doc.fileSize(), HexDocument::SizeLimit);
    EXPECT_FALSE(doc.readable());
    EXPECT_TRUE(doc.lineText(0).isEmpty());
    EXPECT_EQ(doc.open(dir.filePath("just-below")), 0);
    EXPECT_TRUE(doc.readable());
    EXPECT_FALSE(doc.lineText(doc.lastLine()).isEmpty());
}

TEST(HexDocument, FileCutShortWhileMappedDoesNotCrash) {
    QTemporaryDir dir;
    const QString path = dir.filePath("shrinks");
    writeBytes(path, QByteArray(1 << 20, 'x'));
    HexDocument doc;
    ASSERT_EQ(doc.open(path), 0);
    ASSERT_FALSE(doc.lineText(doc.lastLine()).isEmpty());
    ASSERT_EQ(::truncate(path.toUtf8().constData(), 100), 0);
    // The first page still has bytes; pages past the new end fault and show nothing.
    EXPECT_FALSE(doc.lineText(0).isEmpty());
    EXPECT_TRUE(doc.lineText(doc.lastLine()).isEmpty());
    EXPECT_TRUE(doc.lineText(5000).isEmpty());
    ASSERT_EQ(::truncate(path.toUtf8().constData(), 0), 0);
    EXPECT_TRUE(doc.lineText(0).isEmpty());
    EXPECT_TRUE(doc.lineText(doc.lastLine()).isEmpty());
}

TEST(HexDocument, WhatCannotBeOpened) {
    QTemporaryDir dir;
    ASSERT_EQ(::mkfifo(dir.filePath("fifo").toUtf8().constData(), 0644), 0);
    HexDocument doc;
    EXPECT_EQ(doc.open(QString()), ENOENT);
    EXPECT_EQ(doc.open(dir.filePath("missing")), ENOENT);
    EXPECT_EQ(doc.open(dir.path()), EISDIR);
    // A FIFO is never opened: this would block without a writer.
    EXPECT_EQ(doc.open(dir.filePath("fifo")), viewer::ViewedFile::NotRegularFile);
    EXPECT_FALSE(doc.readable());
}
