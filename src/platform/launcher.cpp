#include "platform/launcher.h"

#include "platform/elevatedstart.h"
#include "platform/folderlisting.h"
#include "platform/path.h"
#include "platform/processrunner.h"
#include "platform/systemerror.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "platform/uniquefd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace platform {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GFreeChars {
    void operator()(char* text) const { g_free(text); }
};

int errnoOfGError(const GError* error) {
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_NOT_FOUND:
            return ENOENT;
        case G_IO_ERROR_PERMISSION_DENIED:
            return EACCES;
        case G_IO_ERROR_NOT_SUPPORTED:
            return EOPNOTSUPP;
        default:
            break;
        }
    }
    return EIO;
}

// Where a program name without a "/" is found on PATH, as the system would start it.
QString resolveProgram(const QString& program) {
    if (program.contains(QLatin1Char('/'))) {
        return program;
    }
    return QStandardPaths::findExecutable(program);
}

// 0 when program can be started in folder, else the errno that starting it would give.
int checkStartable(const QString& program, const QString& folder, QString* resolved) {
    *resolved = resolveProgram(program);
    if (resolved->isEmpty()) {
        return ENOENT;
    }
    const QByteArray raw = fileNameToBytes(*resolved);
    struct stat st;
    if (::stat(raw.constData(), &st) != 0) {
        return errno;
    }
    if (S_ISDIR(st.st_mode)) {
        return EACCES;
    }
    if (access(raw.constData(), X_OK) != 0) {
        return errno;
    }
    if (!folder.isEmpty()) {
        struct stat fst;
        if (::stat(fileNameToBytes(folder).constData(), &fst) != 0) {
            return errno;
        }
        if (!S_ISDIR(fst.st_mode)) {
            return ENOTDIR;
        }
    }
    return 0;
}

int startDetached(const QString& program, const QStringList& arguments, const QString& folder) {
    QString resolved;
    if (const int error = checkStartable(program, folder, &resolved)) {
        return error;
    }
    return QProcess::startDetached(resolved, arguments, folder) ? 0 : ENOENT;
}

// Runs in the child between fork and exec, so async-signal-safe calls only. A folder that
// cannot be entered leaves the child where GIO put it.
void enterFolderInChild(gpointer folder) {
    [[maybe_unused]] const int result = chdir(static_cast<const char*>(folder));
}

// Starts the default application for file in folder, unless its desktop entry names a
// working folder of its own. Returns 0 or an errno value with the reason in errorText.
int launchDefaultApplication(GFile* file, const QByteArray& folder, QString* errorText) {
    GError* rawError = nullptr;
    GObjectPtr<GAppInfo> app(g_file_query_default_handler(file, nullptr, &rawError));
    std::unique_ptr<GError, GErrorFree> error(rawError);
    if (!app && (!error || g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED))) {
        // GIO's way of saying that no application handles the type.
        *errorText = error ? QString::fromUtf8(error->message) : QString();
        return Launcher::NoApplication;
    }
    if (app) {
        GList uris{};
        std::unique_ptr<char, GFreeChars> uri(g_file_get_uri(file));
        uris.data = uri.get();
        rawError = nullptr;
        bool launched = false;
        GDesktopAppInfo* desktop =
            G_IS_DESKTOP_APP_INFO(app.get()) ? G_DESKTOP_APP_INFO(app.get()) : nullptr;
        std::unique_ptr<char, GFreeChars> ownFolder(
            desktop ? g_desktop_app_info_get_string(desktop, "Path") : nullptr);
        if (desktop && !(ownFolder && *ownFolder)) {
            launched = g_desktop_app_info_launch_uris_as_manager(
                desktop, &uris, nullptr, G_SPAWN_SEARCH_PATH, enterFolderInChild,
                const_cast<char*>(folder.constData()), nullptr, nullptr, &rawError);
        } else {
            launched = g_app_info_launch_uris(app.get(), &uris, nullptr, &rawError);
        }
        if (launched) {
            return 0;
        }
        error.reset(rawError);
    }
    if (!error) {
        return EIO;
    }
    *errorText = QString::fromUtf8(error->message);
    return errnoOfGError(error.get());
}

} // namespace

bool SystemLauncher::isExecutable(const QString& text) {
    const Path path = Path::fromString(text);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !(st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) {
        return false;
    }
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        return false;
    }
    char magic[4] = {};
    const ssize_t n = ::read(fd.get(), magic, sizeof magic);
    return (n == 4 && magic[0] == '\x7f' && magic[1] == 'E' && magic[2] == 'L' &&
            magic[3] == 'F') ||
           (n >= 2 && magic[0] == '#' && magic[1] == '!');
}

namespace {

enum class Executables { Start, OpenWithApplication };

int openFile(const QString& text, Executables executables, QString* errorText) {
    auto fail = [&](int error, const QString& reason) {
        if (errorText) {
            *errorText = reason;
        }
        return error;
    };
    Path path = Path::fromString(text);
    if (!path.isAbsolute()) {
        path = Path::fromString(FolderListing::currentFolder()).child(path.bytes());
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        return fail(error, systemErrorText(error));
    }
    if (executables == Executables::Start && SystemLauncher::isExecutable(path.toString())) {
        const int error = startDetached(path.toString(), {}, path.parent().toString());
        return error == 0 ? 0 : fail(error, systemErrorText(error));
    }
    // The application works in the file's folder, as a program started from the panel would.
    GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
    QString reason;
    const int error = launchDefaultApplication(file.get(), path.parent().bytes(), &reason);
    return error == 0 ? 0 : fail(error, reason);
}

} // namespace

int SystemLauncher::open(const QString& text, QString* errorText) {
    return openFile(text, Executables::Start, errorText);
}

int SystemLauncher::openWithApplication(const QString& text, QString* errorText) {
    return openFile(text, Executables::OpenWithApplication, errorText);
}

int SystemLauncher::start(const QString& program, const QStringList& arguments,
                          const QString& folder) {
    if (folder.isEmpty()) {
        // The program's current folder, while it still is one.
        const QString current = FolderListing::currentFolder();
        return startDetached(program, arguments,
                             FolderListing::isFolder(current) ? current : QString());
    }
    return startDetached(program, arguments, folder);
}

int SystemLauncher::startElevated(const QString& program, const QStringList& arguments,
                                  const QString& folder) {
    QStringList command;
    if (const int error = elevatedCommand(program, arguments, folder, &command)) {
        return error;
    }
    return QProcess::startDetached(command.first(), command.mid(1)) ? 0 : ENOENT;
}

int SystemLauncher::elevatedCommand(const QString& program, const QStringList& arguments,
                                    const QString& folder, QStringList* argv) {
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    const QString env = QStandardPaths::findExecutable(QStringLiteral("env"));
    if (pkexec.isEmpty() || env.isEmpty()) {
        return ENOENT;
    }
    const QString resolved = resolveProgram(program);
    if (resolved.isEmpty()) {
        return ENOENT;
    }
    if (resolved.contains(QLatin1Char('='))) {
        return EINVAL; // env would take the program for a variable assignment
    }
    // pkexec starts its program in the target user's home folder with a bare environment,
    // so env sets the working folder and passes on what a window needs to reach the display.
    // pkexec itself starts where we are: the folder may be one we cannot enter.
    QStringList command{pkexec, env};
    if (!folder.isEmpty()) {
        command << QStringLiteral("--chdir=") + folder;
    }
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}) {
        const QString key = QString::fromLatin1(name);
        if (environment.contains(key)) {
            command << key + QLatin1Char('=') + environment.value(key);
        }
    }
    if (!environment.contains(QStringLiteral("XAUTHORITY")) &&
        environment.contains(QStringLiteral("DISPLAY"))) {
        const QString cookie =
            environment.value(QStringLiteral("HOME")) + QStringLiteral("/.Xauthority");
        if (QFileInfo::exists(cookie)) {
            command << QStringLiteral("XAUTHORITY=") + cookie;
        }
    }
    command << resolved << arguments;
    *argv = command;
    return 0;
}

int Launcher::startElevated(const QString&, const QStringList&, const QString&) {
    return ENOSYS;
}

int Launcher::elevatedCommand(const QString&, const QStringList&, const QString&, QStringList*) {
    return ENOSYS;
}

int Launcher::startCommand(const QStringList& argv, const QString& folder) {
    return argv.isEmpty() ? EINVAL : start(argv.first(), argv.mid(1), folder);
}

int SystemLauncher::startCommand(const QStringList& argv, const QString& folder) {
    return ProcessRunner::startDetached(argv, folder);
}

int Launcher::openAs(const QString&, const QString&, QString* errorText) {
    if (errorText) {
        *errorText = systemErrorText(ENOSYS);
    }
    return ENOSYS;
}

int SystemLauncher::openAs(const QString& path, const QString& mimeType, QString* errorText) {
    auto fail = [&](int error, const QString& text) {
        if (errorText) {
            *errorText = text;
        }
        return error;
    };
    const QByteArray raw = fileNameToBytes(path);
    struct stat st;
    if (::stat(raw.constData(), &st) != 0) {
        const int error = errno;
        return fail(error, systemErrorText(error));
    }
    GObjectPtr<GAppInfo> app(g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE));
    if (!app) {
        return fail(ENOENT,
                    Texts::current().text("No application is set to open %1 files").arg(mimeType));
    }
    GObjectPtr<GFile> file(g_file_new_for_path(raw.constData()));
    std::unique_ptr<char, GFreeChars> uri(g_file_get_uri(file.get()));
    GList uris{};
    uris.data = uri.get();
    GError* rawError = nullptr;
    if (g_app_info_launch_uris(app.get(), &uris, nullptr, &rawError)) {
        return 0;
    }
    std::unique_ptr<GError, GErrorFree> error(rawError);
    if (!error) {
        return fail(EIO, systemErrorText(EIO));
    }
    return fail(errnoOfGError(error.get()), QString::fromUtf8(error->message));
}

int Launcher::restartElevated(const QString& folder, ElevatedStart& watch) {
    if (const int error = watch.prepare()) {
        return error;
    }
    // The folder also goes on the command line: the elevated instance reads root's
    // configuration, and a start folder wins over the stored one.
    QStringList arguments{QLatin1String(ElevatedStart::Option) + watch.readyFile()};
    if (!folder.isEmpty()) {
        arguments << QStringLiteral("--") << folder;
    }
    QStringList command;
    if (const int error =
            elevatedCommand(QCoreApplication::applicationFilePath(), arguments, folder, &command)) {
        return error;
    }
    // pkexec runs where we are: folder may be one we cannot enter.
    return watch.start(command, QDir::currentPath());
}

} // namespace platform
