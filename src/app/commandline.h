#pragma once
// The command line: "tandrel [FOLDER [FOLDER]]", where a folder may also be a file:// URI as
// desktops pass them, plus --help and --version. Window-free.
#include <QString>
#include <QStringList>
#include <functional>

struct PanelSetting;

namespace platform {
class Volumes;
}

class CommandLine {
public:
    enum class Mode { Run, Help, Version, Error };
    enum class Kind { Missing, Folder, File };

    Mode mode = Mode::Run;
    // Absolute folders for the left and the right panel, in that order (at most two).
    QStringList folders;
    // For each of folders: the file named on the command line, which gets the cursor; empty
    // where a folder was named.
    QStringList items;
    // What the user should read on standard error: arguments that were left out, or the error.
    QStringList messages;
    // --ready-file=PATH: this instance was started as administrator by another one, which
    // waits for PATH to appear once the window is up.
    QString readyFile;
    // --new-window: a window of its own even while another instance runs.
    bool newWindow = false;

    // args[0] is the program. cwd resolves relative paths; kind tells what a path names.
    static CommandLine parse(const QStringList& args, const QString& cwd,
                             const std::function<Kind(const QString&)>& kind);
    // True when args ask for --help or --version: answered without a display.
    static bool wantsTextOnly(const QStringList& args);
    // A local path from an argument: a file:// URI decoded (%20 and friends), anything else
    // taken as a path. Empty for URIs of other schemes.
    static QString localPath(const QString& arg, const QString& cwd);

    static QString helpText(const QString& program, const QString& configFile,
                            const QString& languageFolder);
    static QString versionText();

    // The panel lists folder first, whatever the configuration stored for it.
    static void applyStartFolder(PanelSetting& panel, const QString& folder,
                                 const platform::Volumes& volumes);
};
