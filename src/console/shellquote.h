#pragma once
// Names and paths put into the command line for /bin/sh: left as they are when every character
// is one the shell takes literally, otherwise in single quotes (a quote inside as '\''). A name
// that begins with "-" gets "./" before it, so that no program takes it for an option.
#include <QString>

namespace console {

class ShellQuote {
public:
    // A path, or any word: quoted where the shell would read it otherwise.
    static QString word(const QString& text);
    // A name in the folder the command runs in.
    static QString name(const QString& name);
};

} // namespace console
