#pragma once
// How the viewer shows a file, decided from its name's extension alone.
#include <QString>
#include <QStringList>

namespace viewer {

enum class ViewMode { None = 0, Picture = 1, Text = 2, Hex = 3 };

// The extensions (with the dot, lower case) shown as pictures and as text, in checking order.
const QStringList& pictureExtensions();
const QStringList& textExtensions();

// The extension of a path: from the last dot of its last component, dot included; empty
// when the name has no dot.
QString extensionOf(const QString& path);
// Picture when the extension is a picture extension, else text when it is a text extension,
// else hex. Case does not matter; a name without an extension is hex.
ViewMode modeForPath(const QString& path);

} // namespace viewer
