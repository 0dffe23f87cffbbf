#pragma once
// Paints the cells of a panel list. Unmarked cells are drawn straight from the model's kept
// texts and the icon list's pixmaps, with the cell layout of Qt's own item delegate (a margin,
// the icon, a margin, the text), and each text is laid out once while it stays on screen:
// scrolling a big folder costs one text layout per new cell and no QVariant; simple texts are
// set glyph by glyph (GlyphComposer), exactly as the text engine would set them. Marked cells go
// through the style as any item view draws them.
//
// The cursor is drawn over the cells: in the active panel a light bar with a solid frame around
// the whole row (drawn inside a marked row's colour too), in the other panel a grey outline.
// The view's own dotted focus rectangle on one cell is left out.
#include "panels/ui/glyphcomposer.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QStaticText>
#include <QString>
#include <QStyledItemDelegate>
#include <optional>

class PanelList;

class PanelRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PanelRowDelegate(PanelList* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    // A text as laid out, kept by its characters: the names of a folder are each laid out once
    // while they are on screen, and the texts that repeat from row to row (extensions, sizes,
    // dates, attributes) once for all rows. The elided form is kept for the last width.
    // The static texts are made only when needed: each one allocates, and most texts are
    // composed.
    struct LaidOutText {
        QGlyphRun composed;              // when the composer could lay it out
        std::optional<QStaticText> full; // otherwise
        qreal advance = 0;
        int elidedWidth = -1;
        std::optional<QStaticText> elided;
    };
    static constexpr int MaxTexts = 1024; // a few screens of five columns

    bool paintFast(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const;
    void paintCursor(QPainter* painter, const QStyleOptionViewItem& option, int column,
                     int columns) const;
    // What is drawn of a text: its glyphs or a static text, and their advance.
    struct Shown {
        const QGlyphRun* glyphs = nullptr;
        const QStaticText* text = nullptr;
        qreal advance = 0;
    };
    // The text laid out to fit width (elided when it is wider).
    Shown laidOut(const QString& text, int width, const QFont& font) const;

    PanelList* list_;
    mutable QHash<QString, LaidOutText> texts_;
    mutable std::optional<GlyphComposer> composer_;
    mutable QFont font_;
    mutable int lineHeight_ = 0;
    mutable qreal leading_ = 0;
};
