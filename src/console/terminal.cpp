#include "console/terminal.h"

#include "platform/folderlisting.h"
#include "platform/launcher.h"

#include <cerrno>

namespace console {

Terminal::Terminal(platform::Launcher& launcher, QString variable)
    : launcher_(launcher), variable_(std::move(variable)) {}

Terminal::Terminal(platform::Launcher& launcher)
    : Terminal(launcher, qEnvironmentVariable("TERMINAL")) {}

QStringList Terminal::candidates() const {
    QStringList list;
    if (!variable_.trimmed().isEmpty()) {
        list << variable_.trimmed();
    }
    for (const char* name :
         {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"}) {
        const QString program = QString::fromLatin1(name);
        if (!list.contains(program)) {
            list << program;
        }
    }
    return list;
}

QStringList Terminal::argvFor(const QString& terminal, const QStringList& program) {
    QStringList argv{terminal};
    if (program.isEmpty()) {
        return argv;
    }
    const QString name = terminal.section(QLatin1Char('/'), -1);
    if (name == QLatin1String("gnome-terminal")) {
        argv << QStringLiteral("--");
    } else if (name == QLatin1String("xfce4-terminal")) {
        argv << QStringLiteral("-x");
    } else {
        argv << QStringLiteral("-e");
    }
    return argv + program;
}

Terminal::Result Terminal::open(const QString& folder, const QStringList& program) const {
    Result result;
    if (!platform::FolderListing::isFolder(folder)) {
        result.error = ENOENT;
        result.folderGone = true;
        return result;
    }
    for (const QString& terminal : candidates()) {
        result.error = launcher_.startCommand(argvFor(terminal, program), folder);
        if (result.error == 0) {
            return result;
        }
        result.tried << terminal;
    }
    return result;
}

} // namespace console
