#pragma once
// Sets one of the forty visual styles on the whole program: Qt's Fusion style with the
// theme's palette, and the menu bar and accent colours drawn by ThemeStyle. Every open window
// follows at once.
#include "settings/visualstyle.h"

#include <QPalette>
#include <QString>

class StyleEngine {
public:
    static QPalette palette(const VisualStyle& style);

    // Sets the style with that index; false (and nothing changes) outside 0..39.
    static bool apply(int index);
    // Sets the style with that name; false (and nothing changes) when no style has it.
    static bool applyByName(const QString& name);
    // The index of the style set last, or -1 before any.
    static int current();
};
