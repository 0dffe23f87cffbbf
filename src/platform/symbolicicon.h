#pragma once
// An icon theme's symbolic icon ("name-symbolic"), drawn in the colour of the text around it.
// Symbolic icons are single-colour shapes (Adwaita's are dark grey) that GTK recolours to the
// text colour; Qt draws them as they are, so a dark style made them all but vanish. Each
// pixmap is recoloured with the application palette of the moment it is drawn, so a style
// change reaches icons already shown.
#include <QIcon>
#include <QString>

namespace platform {

class SymbolicIcon {
public:
    // name: the theme name of a symbolic icon. A null icon when the theme has none.
    static QIcon fromTheme(const QString& name);
    static bool isSymbolic(const QString& name) {
        return name.endsWith(QLatin1String("-symbolic"));
    }
};

} // namespace platform
