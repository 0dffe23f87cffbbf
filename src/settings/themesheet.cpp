#include "settings/themesheet.h"

QString ThemeSheet::colorName(std::uint32_t rgb) {
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

QString ThemeSheet::build(const VisualStyle& style) {
    const ThemeColors& c = style.colors;
    return QStringLiteral(
               "QToolTip { color: %1; background-color: %2; border: 1px solid %3; padding: 2px; }\n"
               "QMenuBar { background-color: %4; color: %5; }\n"
               "QMenuBar::item { background: transparent; padding: 4px 8px; }\n"
               "QMenuBar::item:selected, QMenuBar::item:pressed { background-color: %6; "
               "color: %7; }\n"
               "QSplitter::handle { background-color: %3; }\n")
        .arg(colorName(c.toolTipText), colorName(c.toolTipBase), colorName(c.accent),
             colorName(c.menuBar), colorName(c.menuBarText), colorName(c.highlight),
             colorName(c.highlightedText));
}
