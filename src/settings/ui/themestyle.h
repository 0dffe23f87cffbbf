#pragma once
// Fusion with what a theme's palette cannot say: the menu bar's own colours and the accent of
// splitter handles and tool tip frames. A proxy style instead of an application style sheet,
// which would make Qt keep style rules for every widget of the program. It also keeps the
// parts of a scroll bar that do not move as a picture, so that scrolling a long list repaints
// only the slider.
#include "settings/visualstyle.h"

#include <QProxyStyle>

class QStyleOptionSlider;

class ThemeStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit ThemeStyle(const ThemeColors& colors);

    // A theme colour (0xRRGGBB), opaque.
    static QColor color(std::uint32_t rgb) { return QColor::fromRgb(QRgb(0xFF000000u | rgb)); }

    // Takes effect with the next paint; StyleEngine sets the palette right after, which
    // repaints every window.
    void setColors(const ThemeColors& colors) { colors_ = colors; }
    const ThemeColors& colors() const { return colors_; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    void drawScrollBar(const QStyleOptionSlider& bar, QPainter* painter,
                       const QWidget* widget) const;
    void setMenuBarColors(QPalette& palette) const;

    ThemeColors colors_;
};
