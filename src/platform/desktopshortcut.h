#pragma once
// A link to a file or folder on the desktop: a desktop entry of Type=Link in the XDG desktop
// folder, marked trusted for the desktops that ask (GIO's metadata::trusted) and executable,
// as desktops require of launchers they show without a warning.
#include <QString>

namespace platform {

class DesktopShortcut {
public:
    // The XDG desktop folder (user-dirs.dirs' XDG_DESKTOP_DIR, else ~/Desktop).
    static QString desktopFolder();
    // The entry's file name for target: its name + ".desktop" ("report.txt.desktop").
    static QString fileNameFor(const QString& target);
    // The entry's text.
    static QByteArray contents(const QString& target);
    // Writes the entry for target into folder (created when missing), replacing one of that
    // name. Returns 0 or an errno value; *written receives the entry's path.
    static int write(const QString& target, const QString& folder, QString* written);
};

} // namespace platform
