#pragma once
// Lays out one line of simple text (letters of the Latin, Greek and Cyrillic alphabets, digits,
// punctuation and symbols) by setting the font's glyphs side by side, each with the advance the
// text engine gives it before its neighbour. As a big folder scrolls nearly every file name on
// a new page is a text the list has not laid out yet, and running each through the full text
// engine (script analysis, line breaking, shaping) was the largest single cost of a PageDown.
// The text engine lays out each pair of neighbours once ("fi" may become one glyph, a ligature,
// which then counts as one unit), and the result is kept. A text this cannot lay out exactly
// as the engine does (marks, right-to-left and complex scripts, ligatures of three letters,
// characters the font lacks, units the engine moves apart) is left to the engine, and the first
// texts of each font are checked against the engine's own layout: one difference and the font
// is left to it.
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QString>

class GlyphComposer {
public:
    // Texts compared with the text engine before the font is trusted.
    static constexpr int CheckedTexts = 256;
    // Pairs kept at the most (about a megabyte).
    static constexpr qsizetype MaxKept = 1 << 16;

    explicit GlyphComposer(const QFont& font);

    // text's glyphs with their positions (the top of the line at y 0, as a static text of the
    // font draws it) and the advance of the whole text; false when the text engine must lay it
    // out.
    bool compose(const QString& text, QGlyphRun& run, qreal& width);
    // Whether texts of this font are laid out here at all.
    bool enabled() const { return enabled_; }

private:
    struct Glyph {
        quint32 index = 0;
        bool usable = false;
    };
    // One glyph of a composed text: one character, or two that the font joins.
    struct Unit {
        quint32 glyph = 0;
        char16_t first = 0;
        char16_t second = 0; // 0: one character
    };
    struct Laid {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        qreal width = 0;
    };

    bool layOut(const QString& text, Laid& laid) const;
    Glyph glyph(char16_t c);
    // The glyph that joins a and b, or 0 when the font sets them apart.
    quint32 ligature(char16_t a, char16_t b);
    // The advance of unit a before unit b (b.first == 0: a at the end of the text); false when
    // the engine does not set them as two glyphs at their own positions.
    bool advance(const Unit& a, const Unit& b, qreal& result);

    QFont font_;
    QRawFont raw_;
    bool enabled_ = true;
    int checked_ = 0;
    qreal baseline_ = 0;
    QHash<char16_t, Glyph> glyphs_;
    QHash<quint32, quint32> ligatures_; // (a << 16 | b) -> joined glyph, or 0
    QHash<quint64, qreal> advances_;    // the four characters of two units; NaN: not composable
};
