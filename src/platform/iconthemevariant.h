#pragma once
// The variant of an icon theme that suits a background: many themes come as a pair, "Name"
// with dark icons for light backgrounds and "Name-dark" (or "Name-Dark") with light ones. The
// desktop's icon theme was chosen for the desktop's own colours; under one of the program's
// styles of the other brightness its icons all but vanish, so the variant of the style's
// brightness is taken where the theme has one.
#include <QString>
#include <QStringList>

namespace platform {

class IconThemeVariant {
public:
    // The installed variant of theme for a dark or a light background (searchPaths: the
    // folders that hold themes); theme itself when it has none. A dark-only theme gives way to
    // Adwaita, whose coloured icons suit both, on a light background.
    static QString forBackground(const QString& theme, bool dark, const QStringList& searchPaths);
    // Whether the name is that of a theme's dark variant.
    static bool isDarkVariant(const QString& theme);
};

} // namespace platform
