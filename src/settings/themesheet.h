#pragma once
// The small style sheet of a theme: what its palette cannot say (the menu bar's own colours,
// the accent of the splitter and of tool tips). Window-free: the text is built from the
// theme's colours alone.
#include "settings/visualstyle.h"

#include <QString>

class ThemeSheet {
public:
    static QString build(const VisualStyle& style);
    // "#rrggbb".
    static QString colorName(std::uint32_t rgb);
};
