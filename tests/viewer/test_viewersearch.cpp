// Find in the viewer: bytes in a file of any size, read block by block (matches across the
// blocks' seams included), forward and backward; the hex find box's patterns; a text in the
// text view's document without regard to case, across the pieces of a long line; and the
// panel's files that N and P step through.
#include "viewer/bytesearch.h"
#include "viewer/bytesource.h"
#include "viewer/filesequence.h"
#include "viewer/textsearch.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace viewer;

namespace {

// Counts the bytes read, to show the search never reads a file whole.
class CountingSource : public ByteSource {
public:
    explicit CountingSource(QByteArray bytes) : bytes_(std::move(bytes)) {}
    qint64 size() const override { return bytes_.size(); }
    // Only where a read starts is compared with failFrom: one that begins before it and runs past
    // it still succeeds. Failed reads are not counted.
    bool read(qint64 offset, void* to, qint64 count) const override {
        if (offset < 0 || count < 0 || offset + count > bytes_.size() || offset >= failFrom) {
            return false;
        }
        read_ += count;
        std::memcpy(to, bytes_.constData() + offset, std::size_t(count));
        return true;
    }
    qint64 bytesRead() const { return read_; }
    // At its default no read fails because of it; a test lowers it to make the source fail from
    // that offset on.
    qint64 failFrom = std::numeric_limits<qint64>::max();

private:
    QByteArray bytes_;
    // Mutable because read() is const in the interface and still has to count.
    mutable qint64 read_ = 0;
};

} // namespace

TEST(ByteSearch, FindsForwardAndBackwardAcrossBlockSeams) {
    const qint64 block = ByteSearch::BlockSize;
    QByteArray data(block * 3 + 100, 'x');
    // Six bytes, placed below at block - 3, so three lie on each side of the first seam.
    const QByteArray needle = "NEEDLE";
    // At the very start, across the first seam, and at the very end.
    const qint64 at[] = {0, block - 3, 2 * block + 10, data.size() - needle.size()};
    for (qint64 a : at) {
        data.replace(a, needle.size(), needle);
    }
    const auto source = ByteSource::memory(data);
    struct Case {
        qint64 from;
        bool forward;
        qint64 expected;
    };
    // from is the offset where a match may begin, itself included in both directions: back from
    // at[1] finds at[1], and back from at[1] - 1 finds at[0]. Starting outside the file is
    // allowed; past the end finds nothing going on but the last match going back, and -1 finds
    // nothing going back.
    const Case cases[] = {
        {0, true, at[0]},
        {1, true, at[1]},
        {at[1] + 1, true, at[2]},
        {at[2] + 1, true, at[3]},
        {at[3] + 1, true, -1},
        {data.size() + 5, true, -1},
        {data.size(), false, at[3]},
        {at[3] - 1, false, at[2]},
        {at[2] - 1, false, at[1]},
        {at[1], false, at[1]},
        {at[1] - 1, false, at[0]},
        {-1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << (c.forward ? " on" : " back"));
        const ByteSearch::Result r = ByteSearch::find(*source, needle, c.from, c.forward);
        EXPECT_EQ(r.offset, c.expected);
        // An offset of -1 alone means "not there"; a stopped search and a failed read have flags
        // of their own, which must stay clear here.
        EXPECT_FALSE(r.stopped);
        EXPECT_FALSE(r.readFailed);
    }
    // A pattern longer than the file, and an empty one, find nothing.
    EXPECT_EQ(ByteSearch::find(*ByteSource::memory("abc"), "abcd", 0, true).offset, -1);
    EXPECT_EQ(ByteSearch::find(*source, QByteArray(), 0, true).offset, -1);
}

TEST(ByteSearch, ReadsOnlyUpToTheMatchStopsAndReportsAFailedRead) {
    const qint64 block = ByteSearch::BlockSize;
    QByteArray data(block * 8, '\0');
    data.replace(block + 5, 3, "\x4D\x5A\x90");
    CountingSource source(data);
    EXPECT_EQ(ByteSearch::find(source, "\x4D\x5A\x90", 0, true).offset, block + 5);
    // The match is in the second of eight blocks. The bound allows two reads of a block, each with
    // 2 bytes more, the pattern's length less one, which is what a match across a seam needs.
    EXPECT_LE(source.bytesRead(), 2 * (block + 2));

    std::atomic<bool> stop{true};
    EXPECT_TRUE(ByteSearch::find(source, "zz", 0, true, &stop).stopped);

    // Reads that start at the fourth block or later now fail. The search begins one block earlier,
    // where there is no "zz", so it meets the failure on its way and must report it instead of a
    // plain "not found".
    source.failFrom = 3 * block;
    const ByteSearch::Result failed = ByteSearch::find(source, "zz", 2 * block, true);
    EXPECT_TRUE(failed.readFailed);
    EXPECT_EQ(failed.offset, -1);
}

TEST(ByteSearch, TheFindBoxTakesHexBytesOrAQuotedText) {
    struct Case {
        const char* typed;
        std::optional<QByteArray> bytes;
    };
    // Hexadecimal bytes may stand with or without spaces, each with its own 0x or 0X. Quoted text
    // becomes its UTF-8 bytes and keeps the spaces inside the quotes. Half a byte ("4D 5"), a sign
    // ("+1"), text without quotes and an empty text are refused. The pattern with a zero byte
    // needs its length given, or it would end at the zero.
    const Case cases[] = {
        {"4D 5A 90", QByteArray("\x4D\x5A\x90")},
        {"4d5a", QByteArray("MZ")},
        {"  0x4D 0X5a ", QByteArray("MZ")},
        {"00 ff", QByteArray("\x00\xff", 2)},
        {"\"MZ\"", QByteArray("MZ")},
        {"\"Ő \"", QByteArray("\xc5\x90 ")},
        {"4D 5", std::nullopt},
        {"4G", std::nullopt},
        {"+1", std::nullopt},
        {"MZ", std::nullopt},
        {"\"\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString error;
        const std::optional<QByteArray> parsed =
            ByteSearch::parsePattern(QString::fromUtf8(c.typed), &error);
        EXPECT_EQ(parsed, c.bytes);
        // The reason is set exactly when no bytes come back, so a caller can show it without a
        // further check.
        EXPECT_EQ(error.isEmpty(), c.bytes.has_value());
    }
}

TEST(TextSearch, FindsWithoutRegardToCaseForwardAndBackward) {
    const TextDocument document(QStringLiteral("Alpha beta\nGAMMA alpha\n\nlast ALPHA"));
    struct Case {
        TextPosition from;
        bool forward;
        bool found;
        TextPosition start;
    };
    // Going on, a match may begin at from itself, as at {0, 0}. Going back, one that begins at
    // from is not taken: from {3, 5} the result is {1, 6}. That lets a search go back from the
    // start of the selected match without finding it again.
    const Case cases[] = {
        {{0, 0}, true, true, {0, 0}},   {{0, 1}, true, true, {1, 6}},
        {{1, 7}, true, true, {3, 5}},   {{3, 6}, true, false, {}},
        {{3, 10}, false, true, {3, 5}}, {{3, 5}, false, true, {1, 6}},
        {{1, 6}, false, true, {0, 0}},  {{0, 0}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.from.line << ":" << c.from.column << (c.forward ? " on" : " back"));
        const TextSearch::Result r = TextSearch::find(document, "aLpHa", c.from, c.forward);
        EXPECT_EQ(r.found, c.found);
        if (c.found) {
            EXPECT_EQ(r.start, c.start);
            // The end is the position after the last of the five letters.
            EXPECT_EQ(r.end, (TextPosition{c.start.line, c.start.column + 5}));
        }
    }
}

TEST(TextSearch, AMatchAcrossThePiecesOfALongLine) {
    // The line is kept in pieces of MaxLineLength characters; the word spans the first seam.
    QString line(TextDocument::MaxLineLength * 2 + 10, QLatin1Char('.'));
    line.replace(TextDocument::MaxLineLength - 2, 6, QStringLiteral("needle"));
    const TextDocument document(QStringLiteral("first\n") + line + QStringLiteral("\nend"));
    ASSERT_TRUE(document.continues(1));
    const TextSearch::Result r = TextSearch::find(document, "NEEDLE", {0, 0}, true);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.start, (TextPosition{1, TextDocument::MaxLineLength - 2}));
    EXPECT_EQ(r.end, (TextPosition{2, 4}));
    const TextSearch::Result back = TextSearch::find(document, "needle", {4, 0}, false);
    ASSERT_TRUE(back.found);
    EXPECT_EQ(back.start, r.start);

    std::atomic<bool> stop{true};
    // "end" is in the document, but the flag was set before the search began, so the search
    // reports that it was stopped.
    EXPECT_TRUE(TextSearch::find(document, "end", {0, 0}, true, &stop).stopped);
}

TEST(FileSequence, StepsThroughThePanelsFilesWithoutWrapping) {
    FileSequence files({"/a/1.txt", "/a/2.png", "/a/3.bin"}, "/a/2.png");
    EXPECT_TRUE(files.hasNext());
    EXPECT_TRUE(files.hasPrevious());
    // next() moves on and returns the new file in one step.
    EXPECT_EQ(files.next(), QString("/a/3.bin"));
    // At the end next() returns nothing and leaves the current file as it was, so the step back
    // that follows goes to 2.png.
    EXPECT_FALSE(files.next().has_value());
    EXPECT_EQ(files.current(), "/a/3.bin");
    EXPECT_EQ(files.previous(), QString("/a/2.png"));
    EXPECT_EQ(files.previous(), QString("/a/1.txt"));
    EXPECT_FALSE(files.previous().has_value());
    EXPECT_EQ(files.current(), "/a/1.txt");

    // Opened on something that is not among the panel's files: no steps.
    FileSequence alone({"/a/1.txt"}, "/b/x");
    EXPECT_FALSE(alone.hasNext());
    EXPECT_FALSE(alone.hasPrevious());
    // The opened file stays the current one though the list does not have it.
    EXPECT_EQ(alone.current(), "/b/x");
}
