#pragma once
// The text of the console window's output area: a first line the user can edit (the command
// to run) and the lines of output after it. Output only ever grows at the end; to keep memory
// bounded the area holds at most limit() characters, and when more arrives whole lines are
// dropped from the front (down to three quarters of the limit, so dropping is rare) and counted
// in dropped(). Appending costs time in proportion to the text appended, dropping in
// proportion to the number of lines dropped.
#include <QString>
#include <QStringView>
#include <deque>
#include <vector>

namespace console {

class OutputText {
public:
    // 8 MiB of text: a console window is for reading, and this is far more than anyone scrolls.
    static constexpr qsizetype DefaultLimit = 8 * 1024 * 1024;

    explicit OutputText(qsizetype limit = DefaultLimit);

    // What an append did to the lines already there, for a view that keeps its place.
    struct Change {
        qint64 removedLines = 0; // lines dropped from the front
        bool cleared = false;    // everything before went (the text after skipped output)
    };

    // Empties the area; nothing counts as dropped any more.
    void clear();
    // Appends output. skipped characters of output came before text but never reached the
    // area (they were dropped on the way), so what the area held is older still and goes too,
    // and so does the rest of the line the gap cut into.
    Change append(QStringView text, qint64 skipped = 0);
    // The user edited the first line.
    void setFirstLine(const QString& line);

    qint64 lineCount() const { return lineCount_; }
    QStringView line(qint64 index) const;
    QString firstLine() const { return line(0).toString(); }
    // Characters held, line ends included.
    qsizetype size() const { return size_; }
    // Characters of output dropped from the front since the last clear().
    qint64 dropped() const { return dropped_; }
    qsizetype limit() const { return limit_; }
    // Length of the longest line held.
    qsizetype longestLine() const;
    QString text() const;

private:
    // The text is kept in blocks of whole lines, so that dropping the front frees memory a
    // block at a time and nothing large is ever copied or moved.
    struct Block {
        QString text;
        // Where each line of the block begins in text (a block never nears 2 GiB characters).
        std::vector<qint32> starts;
        qint64 firstLine = 0; // the number of its first line, counted since clear()
        qsizetype longest = 0;
    };
    static constexpr qsizetype BlockSize = 16 * 1024;

    const Block* blockOf(qint64 index, qsizetype* lineInBlock) const;
    QStringView lineIn(const Block& block, qsizetype line) const;
    // The last line is always open: output extends it until a line end closes it.
    void appendToBlocks(QStringView text);
    qint64 trim();

    qsizetype limit_;
    std::deque<Block> blocks_;
    qint64 lineCount_ = 1;
    qint64 firstLineNumber_ = 0; // of the first line held
    qsizetype size_ = 0;
    qint64 dropped_ = 0;
    mutable qsizetype longest_ = 0;
    mutable bool longestKnown_ = true;
};

} // namespace console
