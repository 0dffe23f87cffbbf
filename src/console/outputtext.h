#pragma once
// The text of the console window's output area: a first line the user can edit (the command
// to run) and the lines of output after it. Output only ever grows at the end; to keep memory
// bounded the area holds at most limit() characters, and when more arrives whole lines are
// dropped from the front (down to three quarters of the limit, so dropping is rare) and counted
// in dropped(). Appending and dropping cost time in proportion to the text they touch.
#include <QString>
#include <QStringView>
#include <deque>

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

    qint64 lineCount() const { return 1 + qint64(starts_.size()); }
    QStringView line(qint64 index) const;
    const QString& firstLine() const { return first_; }
    // Characters held, line ends included.
    qsizetype size() const;
    // Characters of output dropped from the front since the last clear().
    qint64 dropped() const { return dropped_; }
    qsizetype limit() const { return limit_; }
    // Length of the longest line held.
    qsizetype longestLine() const;
    QString text() const;

private:
    bool hasRest() const { return !starts_.empty(); }
    void appendToRest(QStringView text);
    qint64 trim();
    void dropFirstLine();
    void compact();

    qsizetype limit_;
    QString first_;
    // Lines 1.. live in rest_ from restBegin_ on; starts_[k] is where line k + 1 begins.
    QString rest_;
    qsizetype restBegin_ = 0;
    std::deque<qsizetype> starts_;
    qint64 dropped_ = 0;
    mutable qsizetype longest_ = 0;
    mutable bool longestKnown_ = true;
};

} // namespace console
