#include "console/terminal.h"

#include "platform/folderlisting.h"
#include "platform/launcher.h"
#include "platform/texts.h"

#include <cerrno>

namespace console {

namespace {

// Runs the program ("$@" after the three words that say how to hold), then, when asked to,
// shows the failed status and waits for one key (dd reads a byte once the line discipline
// no longer waits for Enter). sh is started by the terminal, with our words as its arguments:
// nothing in them is read as shell text.
const char* const holdScript =
    "h=$1 l=$2 p=$3; shift 3; \"$@\"; s=$?; "
    "if [ \"$h\" = always ] || [ \"$s\" -ne 0 ]; then "
    "if [ \"$s\" -ne 0 ]; then printf '\\n[%s %s]' \"$l\" \"$s\"; fi; "
    "printf '\\n%s ' \"$p\"; stty -icanon -echo min 1 time 0 2>/dev/null; "
    "dd bs=1 count=1 >/dev/null 2>&1; fi; exit \"$s\"";

} // namespace

Terminal::Terminal(platform::Launcher& launcher, QString variable, bool english)
    : launcher_(launcher), variable_(std::move(variable)), english_(english) {}

Terminal Terminal::fromEnvironment(platform::Launcher& launcher, bool english) {
    return Terminal(launcher, qEnvironmentVariable("TERMINAL"), english);
}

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

QStringList Terminal::heldProgram(const QStringList& program, Hold hold, const QString& statusLabel,
                                  const QString& prompt) {
    return QStringList{QStringLiteral("sh"),
                       QStringLiteral("-c"),
                       QString::fromLatin1(holdScript),
                       QStringLiteral("sh"),
                       hold == Hold::Always ? QStringLiteral("always") : QStringLiteral("failure"),
                       statusLabel,
                       prompt} +
           program;
}

Terminal::Result Terminal::open(const QString& folder, const QStringList& program,
                                Hold hold) const {
    Result result;
    if (!platform::FolderListing::isFolder(folder)) {
        result.error = ENOENT;
        result.folderGone = true;
        return result;
    }
    const QStringList run =
        program.isEmpty()
            ? program
            : heldProgram(program, hold, platform::Texts(english_).text("exit status"),
                          platform::Texts(english_).text("Press a key to close this window."));
    for (const QString& terminal : candidates()) {
        result.error = launcher_.startCommand(argvFor(terminal, run), folder);
        if (result.error == 0) {
            return result;
        }
        result.tried << terminal;
    }
    return result;
}

} // namespace console
