#pragma once
// The text of the viewer's text panel: the decoded file kept once as a whole, with a table of
// line starts, and the lines the user changed kept beside it. Nothing is ever written back.
// Lines are cut into pieces of at most MaxLineLength characters so a line without breaks
// (a minified script, a binary file) never has to be laid out as a whole; such a piece
// "continues" into the next line, and copying joins them again.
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

    // One empty line.
    TextDocument();
    // Lines end at "\r\n", "\n" or "\r".
    explicit TextDocument(QString text);

    // At least 1.
    qsizetype lineCount() const { return qsizetype(lines_.size()); }
    QString line(qsizetype index) const;
    qsizetype lineLength(qsizetype index) const { return lines_[std::size_t(index)].length(); }
    // The line is a piece of a longer one that goes on in the next line.
    bool continues(qsizetype index) const { return lines_[std::size_t(index)].continues(); }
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
    // A line: a range of base_, or one of edits_. 16 bytes, as a file may have millions.
    struct Line {
        std::int64_t start = 0; // offset in base_, or the index in edits_ when edited
        std::uint32_t lengthAndFlag = 0;
        std::int32_t edited = 0; // 1 when start is an index in edits_
        qsizetype length() const { return qsizetype(lengthAndFlag & 0x7FFFFFFF); }
        bool continues() const { return lengthAndFlag & 0x80000000u; }
    };
    struct Piece {
        QString text;
        bool continues = false;
    };

    Line storeEdit(const QString& text, bool continues);
    void release(const Line& line);
    // Replaces lines [first, first + count) by the pieces, cut to MaxLineLength.
    void replaceLines(qsizetype first, qsizetype count, std::vector<Piece> pieces);
    static void appendCut(std::vector<Piece>& out, QString text, bool continues);

    QString base_;
    std::vector<Line> lines_;
    std::vector<QString> edits_;
    std::vector<std::int64_t> freeEdits_;
    qsizetype longest_ = 0;
};

} // namespace viewer
