#include "panels/ui/glyphcomposer.h"

#include <QFontDatabase>
#include <QTextLayout>
#include <QTextOption>
#include <QVarLengthArray>
#include <cmath>
#include <limits>

namespace {

// Characters the text engine sets one glyph each, left to right, without looking further than
// the neighbouring glyph.
bool simpleCharacter(char16_t code) {
    const QChar c(code);
    if (c.isSurrogate()) {
        return false;
    }
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        break;
    }
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        break;
    default:
        return false;
    }
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        return true;
    default:
        return false;
    }
}

constexpr qreal NotComposable = std::numeric_limits<qreal>::quiet_NaN();

// The four characters of two units, the key of the advance of a before b.
quint64 unitsKey(char16_t a1, char16_t a2, char16_t b1, char16_t b2) {
    return (quint64(a1) << 48) | (quint64(a2) << 32) | (quint64(b1) << 16) | quint64(b2);
}

} // namespace

GlyphComposer::GlyphComposer(const QFont& font)
    : font_(font), raw_(QRawFont::fromFont(font, QFontDatabase::Latin)) {
    Laid laid;
    enabled_ = raw_.isValid() && layOut(QStringLiteral("x"), laid) && laid.positions.size() == 1;
    if (enabled_) {
        baseline_ = laid.positions[0].y();
    }
}

bool GlyphComposer::layOut(const QString& text, Laid& laid) const {
    // As a static text lays out a line without a width.
    QTextLayout layout(text, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return false;
    }
    line.setNumColumns(int(text.size()));
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].rawFont() != raw_) {
        return false;
    }
    laid.glyphs = runs[0].glyphIndexes();
    laid.positions = runs[0].positions();
    laid.width = line.naturalTextWidth();
    return true;
}

GlyphComposer::Glyph GlyphComposer::glyph(char16_t c) {
    if (const auto known = glyphs_.constFind(c); known != glyphs_.constEnd()) {
        return known.value();
    }
    Glyph g;
    if (simpleCharacter(c)) {
        const QList<quint32> indexes = raw_.glyphIndexesForString(QString(QChar(c)));
        g.usable = indexes.size() == 1 && indexes[0] != 0;
        g.index = g.usable ? indexes[0] : 0;
    }
    glyphs_.insert(c, g);
    return g;
}

quint32 GlyphComposer::ligature(char16_t a, char16_t b) {
    const quint32 key = (quint32(a) << 16) | b;
    if (const auto known = ligatures_.constFind(key); known != ligatures_.constEnd()) {
        return known.value();
    }
    quint32 joined = 0;
    Laid laid;
    const QChar pair[2] = {QChar(a), QChar(b)};
    if (layOut(QString(pair, 2), laid) && laid.positions.value(0) == QPointF(0, baseline_)) {
        if (laid.glyphs.size() == 1) {
            joined = laid.glyphs[0];
        } else if (laid.glyphs.size() == 2 && laid.glyphs[0] == glyph(a).index &&
                   laid.glyphs[1] == glyph(b).index && laid.positions[1].y() == baseline_) {
            // The same layout gives the advance of a before b: it is not laid out again.
            advances_.insert(unitsKey(a, 0, b, 0), laid.positions[1].x());
        }
    }
    ligatures_.insert(key, joined);
    return joined;
}

bool GlyphComposer::advance(const Unit& a, const Unit& b, qreal& result) {
    const quint64 key = unitsKey(a.first, a.second, b.first, b.second);
    if (const auto known = advances_.constFind(key); known != advances_.constEnd()) {
        result = known.value();
        return !std::isnan(result);
    }
    qreal found = NotComposable;
    QString text;
    for (const char16_t c : {a.first, a.second, b.first, b.second}) {
        if (c != 0) {
            text.append(QChar(c));
        }
    }
    Laid laid;
    if (layOut(text, laid) && laid.positions.value(0) == QPointF(0, baseline_)) {
        if (b.first == 0 && laid.glyphs.size() == 1 && laid.glyphs[0] == a.glyph) {
            found = laid.width;
        } else if (b.first != 0 && laid.glyphs.size() == 2 && laid.glyphs[0] == a.glyph &&
                   laid.glyphs[1] == b.glyph && laid.positions[1].y() == baseline_) {
            found = laid.positions[1].x();
        }
    }
    if (advances_.size() >= MaxKept) {
        // Names from many alphabets: start again rather than grow without end.
        advances_.clear();
        ligatures_.clear();
    }
    advances_.insert(key, found);
    result = found;
    return !std::isnan(result);
}

bool GlyphComposer::compose(const QString& text, QGlyphRun& run, qreal& width) {
    if (!enabled_ || text.isEmpty()) {
        return false;
    }
    const qsizetype count = text.size();
    QVarLengthArray<Unit, 64> units;
    for (qsizetype i = 0; i < count;) {
        const char16_t c = text[i].unicode();
        const Glyph g = glyph(c);
        if (!g.usable) {
            return false;
        }
        if (i + 1 < count && glyph(text[i + 1].unicode()).usable) {
            if (const quint32 joined = ligature(c, text[i + 1].unicode()); joined != 0) {
                units.append({joined, c, text[i + 1].unicode()});
                i += 2;
                continue;
            }
        }
        units.append({g.index, c, 0});
        ++i;
    }
    QList<quint32> glyphs(units.size());
    QList<QPointF> positions(units.size());
    qreal x = 0;
    for (qsizetype i = 0; i < units.size(); ++i) {
        glyphs[i] = units[i].glyph;
        positions[i] = QPointF(x, baseline_);
        qreal step = 0;
        if (!advance(units[i], i + 1 < units.size() ? units[i + 1] : Unit{}, step)) {
            return false;
        }
        x += step;
    }
    if (checked_ < CheckedTexts) {
        ++checked_;
        Laid laid;
        if (!layOut(text, laid) || laid.glyphs != glyphs || laid.positions != positions ||
            laid.width != x) {
            enabled_ = false;
            return false;
        }
    }
    run.setRawFont(raw_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    width = x;
    return true;
}
