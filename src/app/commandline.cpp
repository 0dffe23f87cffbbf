#include "app/commandline.h"

#include "settings/configfile.h"

#include "platform/elevatedstart.h"
#include "platform/fileclipboard.h"
#include "platform/volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

bool isOption(const QString& arg, const char* shortName, const char* longName) {
    return arg == QLatin1String(shortName) || arg == QLatin1String(longName);
}

} // namespace

bool CommandLine::wantsTextOnly(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--")) {
            return false;
        }
        if (isOption(args[i], "-h", "--help") || isOption(args[i], "-v", "--version")) {
            return true;
        }
    }
    return false;
}

QString CommandLine::localPath(const QString& arg, const QString& cwd) {
    if (arg.contains(QLatin1String("://")) || arg.startsWith(QLatin1String("file:"))) {
        const QUrl url(arg);
        if (!url.isValid() || !url.isLocalFile()) {
            return {};
        }
        // Only this machine's files: another host names another machine.
        if (!platform::FileClipboard::isThisMachine(url.host().toUtf8())) {
            return {};
        }
        return QDir::cleanPath(url.path(QUrl::FullyDecoded));
    }
    return QDir::cleanPath(QDir(cwd).absoluteFilePath(arg));
}

CommandLine CommandLine::parse(const QStringList& args, const QString& cwd,
                               const std::function<Kind(const QString&)>& kind) {
    CommandLine result;
    bool options = true;
    QStringList given;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (options && arg == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && isOption(arg, "-h", "--help")) {
            result.mode = Mode::Help;
            return result;
        }
        if (options && isOption(arg, "-v", "--version")) {
            result.mode = Mode::Version;
            return result;
        }
        if (options && arg == QLatin1String("--new-window")) {
            result.newWindow = true;
            continue;
        }
        if (options && arg.startsWith(QLatin1String(platform::ElevatedStart::Option))) {
            result.readyFile = arg.mid(qsizetype(qstrlen(platform::ElevatedStart::Option)));
            continue;
        }
        if (options && arg.startsWith(u'-') && arg.size() > 1) {
            result.mode = Mode::Error;
            result.messages << QStringLiteral("tandrel: unknown option %1").arg(arg)
                            << QStringLiteral("Try 'tandrel --help'.");
            return result;
        }
        given << arg;
    }
    for (const QString& arg : given) {
        if (result.folders.size() == 2) {
            result.messages << QStringLiteral("tandrel: only two folders are opened; %1 is left "
                                              "out")
                                   .arg(arg);
            continue;
        }
        const QString path = localPath(arg, cwd);
        if (path.isEmpty()) {
            result.messages << QStringLiteral("tandrel: %1 is not a local folder").arg(arg);
            continue;
        }
        switch (kind(path)) {
        case Kind::Folder:
            result.folders << path;
            result.items << QString();
            break;
        case Kind::File:
            // A file opens the folder that holds it, with the cursor on it.
            result.folders << QFileInfo(path).absolutePath();
            result.items << path;
            break;
        case Kind::Missing:
            result.messages << QStringLiteral("tandrel: %1: no such folder").arg(path);
            break;
        }
    }
    return result;
}

QString CommandLine::helpText(const QString& program, const QString& configFile,
                              const QString& languageFolder) {
    return QStringLiteral(
               "Usage: %1 [--new-window] [FOLDER [FOLDER]]\n"
               "A two-panel file manager.\n"
               "\n"
               "Opens the first FOLDER in the left panel and the second in the right one; a\n"
               "panel without one opens the folder it showed at the last exit. A FOLDER may be a\n"
               "path or a file:// URI; a file opens the folder that holds it.\n"
               "While Tandrel runs, each FOLDER opens in a new tab of its active panel instead.\n"
               "\n"
               "  --new-window   open a window of its own even while Tandrel runs\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and exit\n"
               "\n"
               "Settings:       %2\n"
               "Language files: %3\n")
        .arg(program, configFile,
             languageFolder.isEmpty() ? QStringLiteral("(not found)") : languageFolder);
}

QString CommandLine::versionText() {
    return QStringLiteral("Tandrel %1\n").arg(QStringLiteral(TANDREL_VERSION));
}

void CommandLine::applyStartFolder(PanelSetting& panel, const QString& folder,
                                   const platform::Volumes& volumes) {
    panel.folder = folder;
    panel.drive = volumes.driveOf(folder);
    panel.currentItem = folder;
}
