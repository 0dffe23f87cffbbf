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

    // A file of folder named by the text opens with its default application (never started,
    // even when it is executable); any other text runs as "/bin/sh -c TEXT" in folder. Blank
    // text does nothing.
    static Result run(const QString& text, const QString& folder, platform::Launcher& launcher);
    // The file of folder that text names, or empty: text is a plain name (no "/") whose first
    // word is no program found on PATH, and the file exists and is no folder.
    static QString folderFileOf(const QString& text, const QString& folder);
};

} // namespace console
