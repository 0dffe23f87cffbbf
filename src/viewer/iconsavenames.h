#pragma once
// The names the four icon save commands write, built from the name chosen in the save dialog.
#include <QString>

namespace viewer {

class IconSaveNames {
public:
    // The chosen name as a prefix: a trailing ".ico" or ".bmp" that the user typed is dropped,
    // so "out.ico" writes out-0.ico rather than out.ico-0.ico.
    static QString prefix(const QString& chosen);
    // "Save All Icons" and "Save ONE Icon": prefix-<index>.ico.
    static QString icon(const QString& prefix, int index);
    // "Save All BMP": prefix<index>.bmp.
    static QString numberedBitmap(const QString& prefix, int index);
    // "Save One BMP": prefix.bmp.
    static QString bitmap(const QString& prefix);
};

} // namespace viewer
