#pragma once
// The text of the viewer's text panel: the decoded file kept once as a whole, and the lines the
// user changed kept beside it. Nothing is ever written back.
// Lines are cut into pieces of at most MaxLineLength characters so a line without breaks
// (a minified script, a binary file) never has to be laid out as a whole; such a piece
// "continues" into the next line, and copying joins them again.
//
// The lines of the file are not kept one by one (a file of newlines has one per byte): only
// where every LinesPerMark-th line begins; a line in between is found by passing over the
// lines before it from there, and the line asked for last is remembered, so that lines asked
// for one after another (a screen, a copy) cost one pass each. The document is a list of runs:
// a run of the file's lines, or one line the user changed.
#include <QString>
#include <compare>
#include <cstdint>
#include <vector>

namespace viewer {

struct TextPosition {
    qsizetype line = 0;
    qsizetype column = 0;
    auto operator<=>(const TextPosition&) const = default;
};

class TextDocument {
public:
    static constexpr qsizetype MaxLineLength = 4096;
    static constexpr qsizetype LinesPerMark = 32;

    // One empty line.
    TextDocument();
    // Lines end at "\r\n", "\n" or "\r".
    explicit TextDocument(QString text);

    // At least 1.
    qsizetype lineCount() const { return lineCount_; }
    QString line(qsizetype index) const;
    qsizetype lineLength(qsizetype index) const;
    // The line is a piece of a longer one that goes on in the next line.
    bool continues(qsizetype index) const;
    // No line is longer than this (it may overstate after deletions).
    qsizetype longestLine() const { return longest_; }

    TextPosition end() const;
    // The nearest position that exists.
    TextPosition clamp(TextPosition position) const;

    // Inserts text at position; returns the position after it.
    TextPosition insert(TextPosition at, const QString& text);
    // Removes the text between two positions (in any order).
    void remove(TextPosition from, TextPosition to);
    // The text between two positions, lines joined by "\n" (pieces of one line without).
    QString text(TextPosition from, TextPosition to) const;
    QString toPlainText() const { return text(TextPosition{}, end()); }

private:
    // A line of the file: where it begins in base_, its length, whether it is a piece that
    // continues, and where the next line begins.
    struct BaseLine {
        qsizetype start = 0;
        qsizetype length = 0;
        bool continues = false;
        qsizetype next = 0;
    };
    // Lines [first, first + count) of the file, or one edited line: edits_[first].
    struct Run {
        qsizetype first = 0;
        qsizetype count = 1;
        bool edited = false;
    };
    struct Piece {
        QString text;
        bool continues = false;
    };
    // Where a line asked for lies: its run and, for a run of the file's lines, its line there.
    struct Place {
        std::size_t run = 0;
        qsizetype baseLine = 0;
    };

    BaseLine scanLine(qsizetype start) const;
    BaseLine baseLine(qsizetype index) const;
    Place place(qsizetype index) const;
    // Splits runs so that a run begins at line index (index may be lineCount_); returns it.
    std::size_t runStartingAt(qsizetype index);
    void recountFrom(std::size_t run);
    qsizetype storeEdit(Piece piece);
    // Replaces lines [first, first + count) by the pieces, cut to MaxLineLength.
    void replaceLines(qsizetype first, qsizetype count, std::vector<Piece> pieces);
    static void appendCut(std::vector<Piece>& out, QString text, bool continues);

    QString base_;
    qsizetype baseLines_ = 1;
    // Where line k * LinesPerMark of the file begins.
    std::vector<qsizetype> marks_;
    // The file's line asked for last, to go on from.
    mutable qsizetype lastIndex_ = -1;
    mutable BaseLine last_;

    std::vector<Run> runs_;
    // The document line each run begins at.
    std::vector<qsizetype> runStarts_;
    qsizetype lineCount_ = 1;
    std::vector<Piece> edits_;
    std::vector<qsizetype> freeEdits_;
    qsizetype longest_ = 0;
};

} // namespace viewer
