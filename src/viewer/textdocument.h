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
    // A line: a range of base_, or one of edits_, packed in 8 bytes as a file may have
    // millions: where it starts (48 bits: the offset in base_ or the index in edits_), its
    // length (14 bits; no line is longer than MaxLineLength), whether it continues in the
    // next line and whether it is an edited one.
    class Line {
    public:
        Line() = default;
        Line(qint64 start, qsizetype length, bool continues, bool edited)
            : bits_(std::uint64_t(start) << 16 | std::uint64_t(length) << 2 |
                    (continues ? 2u : 0u) | (edited ? 1u : 0u)) {}
        qint64 start() const { return qint64(bits_ >> 16); }
        qsizetype length() const { return qsizetype((bits_ >> 2) & 0x3FFF); }
        bool continues() const { return bits_ & 2u; }
        bool edited() const { return bits_ & 1u; }

    private:
        std::uint64_t bits_ = 0;
    };
    static_assert(MaxLineLength < 0x3FFF);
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
