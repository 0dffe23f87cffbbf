#pragma once
// The default application of a MIME type, as an argument vector to start it without a file
// (the text editor of the tools toolbar).
#include <QString>
#include <QStringList>

namespace platform {

// The command line of the type's default application with its file and URL placeholders
// left out; empty when the type has none.
QStringList defaultApplicationCommand(const QString& mimeType);

} // namespace platform
