#pragma once
// The command-line box under the panels: what it runs for the typed text, in the active
// panel's folder, without waiting and without capturing any output.
#include <QString>

namespace platform {
class Launcher;
}

namespace console {

class CommandLine {
public:
    struct Result {
        enum class Kind { Nothing, Opened, Started, FolderGone, Failed };
        Kind kind = Kind::Nothing;
        int error = 0;
        QString errorText; // why opening a file failed, as the launcher put it
    };

    // A file of that name in folder opens with its default application; any other text runs as
    // "/bin/sh -c TEXT" in folder. Blank text does nothing.
    static Result run(const QString& text, const QString& folder, platform::Launcher& launcher);
};

} // namespace console
