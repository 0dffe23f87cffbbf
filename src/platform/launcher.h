#pragma once
// Opening files and starting programs.
#include <QString>
#include <QStringList>
#include <cerrno>

namespace platform {

class ElevatedStart;

class Launcher {
public:
    virtual ~Launcher() = default;
    // What open returns when no application is set for the file's type: the caller offers
    // the open-with window instead of an error.
    static constexpr int NoApplication = ENOEXEC;

    // Executables (mode x and ELF or "#!") are started in their folder; other files open
    // with the default application for their MIME type, which also starts in the file's
    // folder unless its desktop entry names one (Path). Returns 0, NoApplication or an errno
    // value; errorText receives a readable reason when it fails.
    virtual int open(const QString& path, QString* errorText) = 0;
    // Opens path with the default application for its type, as open does for a file that is
    // no executable, and never starts the file itself, even when it is one: an executable
    // without an application for its type gives NoApplication. Returns 0, NoApplication or an
    // errno value; errorText receives a readable reason when it fails.
    virtual int openWithApplication(const QString& path, QString* errorText) = 0;
    // Starts program with arguments in folder, detached; without a folder, in the program's
    // current folder (FolderListing::currentFolder). Returns 0 or an errno value.
    virtual int start(const QString& program, const QStringList& arguments,
                      const QString& folder) = 0;
    // Starts program elevated (through pkexec) with folder as its working folder, which may be
    // one the user cannot enter. Returns 0 or an errno value: ENOENT when pkexec is missing,
    // ENOSYS for launchers that cannot elevate.
    virtual int startElevated(const QString& program, const QStringList& arguments,
                              const QString& folder);
    // The command that starts program elevated (pkexec and its arguments) with folder as its
    // working folder. Returns 0 or an errno value: ENOENT when pkexec is missing, ENOSYS for
    // launchers that cannot elevate.
    virtual int elevatedCommand(const QString& program, const QStringList& arguments,
                                const QString& folder, QStringList* argv);
    // Starts this program again elevated, in folder and showing it (its command line), and
    // has watch report when its window is up or why it never came. Returns 0 or an errno value.
    int restartElevated(const QString& folder, ElevatedStart& watch);
    // Starts argv (argv[0] looked up on PATH) in folder, in a session of its own, without
    // waiting; it keeps no descriptor of ours but standard output and error. Returns 0 or an
    // errno value, ENOENT when the program is not installed or the folder does not exist.
    virtual int startCommand(const QStringList& argv, const QString& folder);
    // Opens path with the default application for mimeType whatever the file's own type
    // (F4 edits any file in the text editor: "text/plain"). The application gets the file in
    // its argument vector. Returns 0 or an errno value (ENOENT when no application is set for
    // the type, ENOSYS for launchers that cannot); errorText receives a readable reason.
    virtual int openAs(const QString& path, const QString& mimeType, QString* errorText);
};

class SystemLauncher : public Launcher {
public:
    int open(const QString& path, QString* errorText) override;
    int openWithApplication(const QString& path, QString* errorText) override;
    // ENOENT when the program or the folder does not exist, EACCES when it may not be run.
    int start(const QString& program, const QStringList& arguments, const QString& folder) override;
    int startElevated(const QString& program, const QStringList& arguments,
                      const QString& folder) override;
    int elevatedCommand(const QString& program, const QStringList& arguments, const QString& folder,
                        QStringList* argv) override;
    int startCommand(const QStringList& argv, const QString& folder) override;
    int openAs(const QString& path, const QString& mimeType, QString* errorText) override;

    // A regular file with an x bit that starts with the ELF magic or "#!".
    static bool isExecutable(const QString& path);
};

} // namespace platform
