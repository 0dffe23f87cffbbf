#include "viewer/viewerfont.h"

#include "settings/inifile.h"

#include <algorithm>

namespace viewer {

namespace {

const QString section = QStringLiteral("ImageForm");

} // namespace

FontSetting ViewerFont::defaults() {
    FontSetting font;
    font.name = QStringLiteral("Consolas");
    font.size = FallbackSize;
    font.color = 0;
    font.charset = 1;
    font.style = 0;
    return font;
}

FontSetting ViewerFont::stored(const QString& configPath, const FontSetting& current) {
    IniFile ini;
    ini.load(configPath);
    FontSetting font = ConfigFile::readFontSection(ini, section, current);
    if (font.size > MaxSize || font.size < MinSize) {
        font.size = FallbackSize;
    }
    return font;
}

bool ViewerFont::store(const QString& configPath, const FontSetting& font, QString* error) {
    IniFile ini;
    ini.load(configPath);
    ini.writeString(section, QStringLiteral("Name"), font.name);
    ini.writeInt(section, QStringLiteral("Size"), font.size);
    ini.writeInt(section, QStringLiteral("Color"), font.color);
    ini.writeInt(section, QStringLiteral("CharSet"), font.charset);
    return ini.flush(error);
}

QFont ViewerFont::toFont(const FontSetting& setting) {
    QFont font(setting.name, setting.size);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setBold(setting.style & 1);
    font.setItalic(setting.style & 2);
    font.setUnderline(setting.style & 4);
    font.setStrikeOut(setting.style & 8);
    return font;
}

QColor ViewerFont::color(const FontSetting& font) {
    const int value = font.color;
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

FontSetting ViewerFont::fromFont(const QFont& font, const FontSetting& previous) {
    FontSetting setting = previous;
    setting.name = font.family();
    setting.size =
        std::clamp(font.pointSize() > 0 ? font.pointSize() : FallbackSize, MinSize, MaxSize);
    setting.style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                    (font.strikeOut() ? 8 : 0);
    return setting;
}

} // namespace viewer
