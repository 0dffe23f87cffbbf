#pragma once
// The font of the viewer's hex and text views, kept in the configuration file's section
// "ImageForm" (Name, Size, Color, CharSet).
#include "settings/configfile.h"

#include <QColor>
#include <QFont>

namespace viewer {

class ViewerFont {
public:
    static constexpr int MinSize = 6;
    static constexpr int MaxSize = 16;
    static constexpr int FallbackSize = 12;

    // "Consolas", 12 points, black, the default character set.
    static FontSetting defaults();
    // The stored font; keys that are missing keep current, a size outside 6..16 becomes 12.
    static FontSetting stored(const QString& configPath, const FontSetting& current = defaults());
    // Writes the four keys into the file; false with the reason in error when that fails.
    static bool store(const QString& configPath, const FontSetting& font, QString* error);

    // The font to draw with (a missing family falls back to a monospaced one).
    static QFont toFont(const FontSetting& font);
    // The stored colour (0x00BBGGRR).
    static QColor color(const FontSetting& font);
    // A chosen font as a setting, its size brought into 6..16, keeping colour and charset.
    static FontSetting fromFont(const QFont& font, const FontSetting& previous);
};

} // namespace viewer
