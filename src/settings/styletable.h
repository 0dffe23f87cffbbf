#pragma once
// The forty visual styles in their fixed order. The index is the value stored under the
// configuration key "Styles"; an index outside 0..39 names no style.
#include "settings/visualstyle.h"

#include <QString>

class StyleTable {
public:
    static constexpr int Count = 40;
    // "Glow", the style set before the main window is created.
    static constexpr int GlowIndex = 12;
    // The desktop's own look (its style, palette and icon theme), listed after the forty. An
    // index outside 0..39 applies none of them; this one is kept as it stands when read.
    static constexpr int DesktopIndex = -1;

    // The style with that index, or null outside 0..39.
    static const VisualStyle* at(int index);
    // The index of the style with that name (exact, case-sensitive), or -1.
    static int indexOf(const QString& name);
    static QString caption(int index);
    static QString name(int index);
    // A 0xRRGGBB colour as a Windows colour value (0x00BBGGRR), as the configuration keeps it.
    static int windowsColor(std::uint32_t rgb);
};
