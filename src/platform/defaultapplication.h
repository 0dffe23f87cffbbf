#pragma once
// The default application of a MIME type, as an argument vector to start it without a file
// (the text editor of the tools toolbar).
#include <QString>
#include <QStringList>

namespace platform {

struct DefaultApplication {
    // The command line with its file and URL placeholders left out; empty when the type has
    // no default application.
    QStringList command;
    // The desktop entry asks for a terminal (Terminal=true): the program has no window of its
    // own.
    bool terminal = false;
};

DefaultApplication defaultApplication(const QString& mimeType);

} // namespace platform
