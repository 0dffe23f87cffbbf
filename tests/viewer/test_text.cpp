// The text panel's document and loading: line breaks, long lines cut into pieces and joined
// again, editing, decodings, and files that are binary, huge, or not files at all.
#include "platform/textdecoding.h"
#include "viewer/textdocument.h"
#include "viewer/textloader.h"
#include "viewer/viewedfile.h"

#include "viewertestdata.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's allocator interface, whose header the compiler may not ship.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using viewer::TextDocument;
using viewer::TextLoader;
using viewer::TextPosition;

namespace {

// The bytes the program holds from the allocator now.
std::size_t allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks + mallinfo2().hblkhd;
#endif
}

QStringList lines(const TextDocument& doc) {
    QStringList out;
    for (qsizetype i = 0; i < doc.lineCount(); ++i) {
        out << doc.line(i);
    }
    return out;
}

} // namespace

TEST(TextDocument, LineBreaks) {
    struct Case {
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("one"), {QStringLiteral("one")}},
        {QStringLiteral("a\r\nb\nc\rd"),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {QStringLiteral("end\n"), {QStringLiteral("end"), QString()}},
        {QStringLiteral("\r\n\r\n"), {QString(), QString(), QString()}},
        {QStringLiteral("x\n\ry"), {QStringLiteral("x"), QString(), QStringLiteral("y")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TextDocument doc(c.text);
        EXPECT_EQ(lines(doc), c.lines);
        for (qsizetype i = 0; i < doc.lineCount(); ++i) {
            EXPECT_FALSE(doc.continues(i));
        }
    }
}

TEST(TextDocument, LongLinesAreCutAndJoinedAgain) {
    const qsizetype max = TextDocument::MaxLineLength;
    QString longLine(max * 2 + 10, QLatin1Char('x'));
    // A surrogate pair right at the cut stays whole.
    longLine[max - 1] = QChar(0xD83D);
    longLine[max] = QChar(0xDE00);
    const TextDocument doc(QStringLiteral("short\n") + longLine + QStringLiteral("\nlast"));
    ASSERT_EQ(doc.lineCount(), 5);
    EXPECT_EQ(doc.lineLength(1), max - 1);
    EXPECT_TRUE(doc.continues(1));
    EXPECT_TRUE(doc.continues(2));
    EXPECT_FALSE(doc.continues(3));
    EXPECT_LE(doc.longestLine(), max);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("short\n") + longLine + QStringLiteral("\nlast"));
    EXPECT_EQ(doc.text({1, 0}, {3, 1}).size(), max * 2 + 10 - doc.lineLength(3) + 1);
}

TEST(TextDocument, Editing) {
    TextDocument doc(QStringLiteral("first\nsecond\nthird"));
    EXPECT_EQ(doc.insert({1, 3}, QStringLiteral("--")), (TextPosition{1, 5}));
    EXPECT_EQ(doc.line(1), QStringLiteral("sec--ond"));
    EXPECT_EQ(doc.insert({0, 5}, QStringLiteral("!\nnew\r\nlines")), (TextPosition{2, 5}));
    EXPECT_EQ(lines(doc), (QStringList{"first!", "new", "lines", "sec--ond", "third"}));
    doc.remove({3, 6}, {0, 2});
    EXPECT_EQ(lines(doc), (QStringList{"find", "third"}));
    EXPECT_EQ(doc.text({0, 1}, {1, 2}), QStringLiteral("ind\nth"));
    doc.remove({0, 4}, {1, 0});
    EXPECT_EQ(lines(doc), (QStringList{"findthird"}));
    // Out-of-range positions are brought into the text.
    EXPECT_EQ(doc.insert({7, 99}, QStringLiteral(".")), (TextPosition{0, 10}));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("findthird."));
    // Typing past the length limit cuts the line; the position after follows into the piece.
    const QString many(TextDocument::MaxLineLength + 5, QLatin1Char('y'));
    const TextPosition after = doc.insert({0, 4}, many);
    EXPECT_EQ(doc.lineCount(), 2);
    EXPECT_TRUE(doc.continues(0));
    EXPECT_EQ(doc.text({0, 0}, after), QStringLiteral("find") + many);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("find") + many + QStringLiteral("third."));
}

TEST(TextDocument, EveryLineOfALongFileInAnyOrder) {
    // Lines of every length, some cut into pieces, across many of the marks the document
    // keeps; asked for in an order that jumps back and forth.
    const qsizetype max = TextDocument::MaxLineLength;
    QRandomGenerator random(7);
    QString text;
    QStringList pieces;
    std::vector<bool> continuing;
    const char* breaks[] = {"\n", "\r\n", "\r"};
    for (int n = 0; n < 3000; ++n) {
        // At least one character: an empty line between "\r" and "\n" would make them one break.
        const qsizetype length =
            1 + (random.bounded(8) == 0 ? random.bounded(3 * int(max)) : random.bounded(40));
        const QString line(length, QChar(u'a' + n % 26));
        text += line;
        for (qsizetype from = 0;; from += max) {
            const bool more = length - from > max;
            pieces << line.mid(from, more ? max : -1);
            continuing.push_back(more);
            if (!more) {
                break;
            }
        }
        if (n + 1 < 3000) {
            text += QLatin1String(breaks[random.bounded(3)]);
        }
    }
    const TextDocument doc(text);
    ASSERT_EQ(doc.lineCount(), pieces.size());
    std::vector<qsizetype> order(std::size_t(pieces.size()));
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = qsizetype(i);
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    for (const qsizetype i : order) {
        ASSERT_EQ(doc.line(i), pieces[i]) << i;
        ASSERT_EQ(doc.lineLength(i), pieces[i].size()) << i;
        ASSERT_EQ(doc.continues(i), continuing[std::size_t(i)]) << i;
    }
    EXPECT_EQ(lines(doc), pieces);
}

TEST(TextDocument, ShortLinesCostNearlyNothingBeyondTheText) {
    // 8 Mi empty lines: the text takes 16 MiB; what the document adds for its lines must stay
    // well below a byte a line (it was 8 bytes a line, more while its table grew).
    QString text(8 * 1024 * 1024, QLatin1Char('\n'));
    const std::size_t before = allocatedBytes();
    const TextDocument doc(std::move(text));
    const std::size_t added = allocatedBytes() - before;
    EXPECT_EQ(doc.lineCount(), 8 * 1024 * 1024 + 1);
    EXPECT_LT(added, std::size_t(4) * 1024 * 1024) << added;
    EXPECT_EQ(doc.line(5 * 1024 * 1024), QString());
}

TEST(TextDocument, RandomEditsKeepTheTextAsAPlainStringWould) {
    // The reference: the text as one string with "\n" between lines.
    QString model;
    for (int n = 0; n < 500; ++n) {
        model += QStringLiteral("line %1\n").arg(n);
    }
    TextDocument doc(model);
    const auto offsetOf = [&model](TextPosition p) {
        qsizetype offset = 0;
        for (qsizetype line = 0; line < p.line; ++line) {
            offset = model.indexOf(QLatin1Char('\n'), offset) + 1;
        }
        return offset + p.column;
    };
    QRandomGenerator random(11);
    auto randomPosition = [&] {
        const qsizetype line = random.bounded(int(doc.lineCount()));
        return TextPosition{line, random.bounded(int(doc.lineLength(line)) + 1)};
    };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const TextPosition a = randomPosition();
        if (random.bounded(2) == 0) {
            QString inserted;
            for (int k = random.bounded(12); k > 0; --k) {
                inserted +=
                    random.bounded(4) == 0 ? QChar(u'\n') : QChar(u'A' + random.bounded(26));
            }
            model.insert(offsetOf(a), inserted);
            doc.insert(a, inserted);
        } else {
            TextPosition b = randomPosition();
            // Mostly short removals, some across many lines.
            if (random.bounded(4) != 0) {
                b = doc.clamp(TextPosition{a.line + random.bounded(3), random.bounded(8)});
            }
            const qsizetype from = offsetOf(std::min(a, b));
            model.remove(from, offsetOf(std::max(a, b)) - from);
            doc.remove(a, b);
        }
        ASSERT_EQ(lines(doc), model.split(QLatin1Char('\n')));
        // Lines asked for out of order, right after the edit.
        for (int k = 0; k < 5; ++k) {
            const qsizetype line = random.bounded(int(doc.lineCount()));
            ASSERT_EQ(doc.line(line), model.section(QLatin1Char('\n'), int(line), int(line)));
        }
    }
    EXPECT_EQ(doc.toPlainText(), model);
}

TEST(TextLoader, Decodings) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        TextLoader::Decoding decoding;
        QString text;
    };
    const Case cases[] = {
        {"utf-8 by default", QByteArray("\xC3\xA1rv\xC3\xADz"), TextLoader::Decoding::Default,
         QStringLiteral(u"árvíz")},
        {"windows-1250 by default", QByteArray("\xE1rv\xEDz \xF5"), TextLoader::Decoding::Default,
         QStringLiteral(u"árvíz ő")},
        {"utf-16 by its mark",
         QByteArray("\xFF\xFE"
                    "a\0\n\0b\0",
                    8),
         TextLoader::Decoding::Default, QStringLiteral("a\nb")},
        {"windows-1250 read as utf-8", QByteArray("\xE1rv"), TextLoader::Decoding::Utf8,
         QStringLiteral(u"\uFFFDrv")},
        {"utf-8 asked for", QByteArray("\xC5\x91"), TextLoader::Decoding::Utf8,
         QStringLiteral(u"ő")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        writeBytes(path, c.bytes);
        const TextLoader::Result result = TextLoader::load(path, c.decoding);
        ASSERT_EQ(result.error, 0);
        EXPECT_EQ(result.document->toPlainText(), c.text);
    }
}

TEST(TextLoader, BinaryFileLoads) {
    QTemporaryDir dir;
    QByteArray bytes(3 << 20, '\0');
    QRandomGenerator random(7);
    for (char& b : bytes) {
        b = char(random.bounded(256));
    }
    // A long stretch without line breaks.
    bytes.replace(1000, 200000, QByteArray(200000, 'z'));
    const QString path = dir.filePath("program.txt");
    writeBytes(path, bytes);
    const TextLoader::Result result = TextLoader::load(path, TextLoader::Decoding::Default);
    ASSERT_EQ(result.error, 0);
    const TextDocument& doc = *result.document;
    EXPECT_GT(doc.lineCount(), 1000);
    EXPECT_LE(doc.longestLine(), TextDocument::MaxLineLength);
    QString expected = platform::decodeCp1250(bytes);
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expected.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    EXPECT_EQ(doc.toPlainText(), expected);
}

TEST(TextLoader, WhatCannotBeLoaded) {
    QTemporaryDir dir;
    ASSERT_EQ(::mkfifo(dir.filePath("fifo.txt").toUtf8().constData(), 0644), 0);
    const int fd = ::open(dir.filePath("huge.txt").toUtf8().constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, TextLoader::SizeLimit + 1), 0);
    ::close(fd);
    writeBytes(dir.filePath("small.txt"), QByteArray("abc"));
    struct Case {
        const char* name;
        int error;
    };
    const Case cases[] = {
        {"missing.txt", ENOENT},
        {"fifo.txt", viewer::ViewedFile::NotRegularFile},
        {"huge.txt", EFBIG},
        {".", EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLoader::Result result = TextLoader::load(dir.filePath(QString::fromUtf8(c.name)),
                                                           TextLoader::Decoding::Default);
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.document);
    }
    const std::atomic<bool> stop{true};
    EXPECT_EQ(
        TextLoader::load(dir.filePath("small.txt"), TextLoader::Decoding::Default, &stop).error,
        ECANCELED);
}
