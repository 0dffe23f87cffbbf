#pragma once
// Sets one of the forty visual styles on the whole program: Qt's Fusion style with the
// theme's palette, and the menu bar and accent colours drawn by ThemeStyle; or the desktop's
// own look, as Qt had it before the program set a style. Every open window follows at once.
// The icon theme follows the brightness of the style: the desktop's theme, or its variant of
// the other brightness where it has one.
#include "settings/visualstyle.h"

#include <QPalette>
#include <QString>

class StyleEngine {
public:
    static QPalette palette(const VisualStyle& style);

    // Sets the style with that index, or the desktop's look for StyleTable::DesktopIndex;
    // false (and nothing changes) for any other index outside 0..39.
    static bool apply(int index);
    // Whether a palette's lists, where most icons stand, are dark: the icon theme's variant
    // follows this (a few styles frame light lists with a dark window).
    static bool isDark(const QPalette& palette);
    // Sets the style with that name; false (and nothing changes) when no style has it.
    static bool applyByName(const QString& name);
    // The index of the style set last (StyleTable::DesktopIndex for the desktop's look), or
    // noStyle before any.
    static constexpr int noStyle = -2;
    static int current();
};
