// Texts set glyph by glyph must come out exactly as the text engine sets them; texts it cannot
// set that way are left to the engine.
#include "panels/ui/glyphcomposer.h"

#include <QApplication>
#include <QFont>
#include <QTextLayout>
#include <QTextOption>

#include <gtest/gtest.h>

namespace {

struct Engine {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    qreal width = 0;
};

Engine engineLayout(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setNumColumns(int(text.size()));
    layout.endLayout();
    Engine out;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        out.glyphs += run.glyphIndexes();
        out.positions += run.positions();
    }
    out.width = line.naturalTextWidth();
    return out;
}

TEST(GlyphComposer, SetsSimpleTextsAsTheTextEngineDoes) {
    struct Case {
        const char* text;
        bool composed;
    };
    const Case cases[] = {
        {"notes", true},
        {"AVATAR Wave To", true},        // kerned pairs
        {"office fluffy affine", false}, // "ffi" and "ffl": ligatures of three letters
        {"file0001", true},              // "fi": a ligature of two
        {"ÁRVÍZTŰRŐ tükörfúrógép", true},
        {"Привет мир", true},
        {"Ελληνικά", true},
        {"(1) [copy] - x_y, 50%", true},
        {"2024.04.08 14:05", true},
        {"12,345,678", true},
        {"e\u0301te", false},        // a combining mark
        {"שלום", false},             // right to left
        {"a\tb", false},             // a control character
        {"\U0001F600 smile", false}, // outside the basic plane
    };
    for (const int size : {9, 12, 16}) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(size);
        GlyphComposer composer(font);
        ASSERT_TRUE(composer.enabled());
        for (const Case& c : cases) {
            const QString text = QString::fromUtf8(c.text);
            QGlyphRun run;
            qreal width = 0;
            const bool composed = composer.compose(text, run, width);
            ASSERT_TRUE(composer.enabled()) << c.text << " at " << size;
            if (!c.composed) {
                EXPECT_FALSE(composed) << c.text;
                continue;
            }
            ASSERT_TRUE(composed) << c.text << " at " << size;
            const Engine engine = engineLayout(text, font);
            EXPECT_EQ(run.glyphIndexes(), engine.glyphs) << c.text;
            EXPECT_EQ(run.positions(), engine.positions) << c.text;
            EXPECT_EQ(width, engine.width) << c.text;
        }
    }
}

// Spacing the font adds between letters comes out as the engine sets it, or the engine sets it.
TEST(GlyphComposer, AFontsLetterSpacingIsKeptOrLeftToTheEngine) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    GlyphComposer composer(font);
    QGlyphRun run;
    qreal width = 0;
    if (composer.compose(QStringLiteral("spaced letters"), run, width)) {
        const Engine engine = engineLayout(QStringLiteral("spaced letters"), font);
        EXPECT_EQ(run.positions(), engine.positions);
        EXPECT_EQ(width, engine.width);
    }
}

} // namespace
