#pragma once
// One of the forty visual styles: its list caption, its name, the text colour of the drive
// boxes above the panels, and the colours of the theme that stands for it. Colours are
// 0xRRGGBB.
#include <cstdint>

struct ThemeColors {
    std::uint32_t window; // dialogs, labels, the status lines
    std::uint32_t windowText;
    std::uint32_t base; // lists and edit fields
    std::uint32_t alternateBase;
    std::uint32_t text;
    std::uint32_t button;
    std::uint32_t buttonText;
    std::uint32_t highlight; // selected rows and menu items
    std::uint32_t highlightedText;
    std::uint32_t disabledText;       // disabled text on base (dimmed rows too)
    std::uint32_t disabledWindowText; // disabled text on window and buttons
    std::uint32_t toolTipBase;
    std::uint32_t toolTipText;
    std::uint32_t link;
    std::uint32_t driveBox; // background of the drive boxes
    std::uint32_t menuBar;
    std::uint32_t menuBarText;
    std::uint32_t accent; // splitter, tool tip border
};

struct VisualStyle {
    static constexpr std::uint32_t White = 0xFFFFFF;
    static constexpr std::uint32_t Black = 0x000000;

    const char* caption;        // as the style list shows it
    const char* name;           // the name the style is set by
    std::uint32_t driveBoxText; // White or Black
    ThemeColors colors;
};
