#pragma once
// The terminal emulator: $TERMINAL, x-terminal-emulator, gnome-terminal, konsole,
// xfce4-terminal, xterm, the first one that starts. Each is started with an argument vector in
// the folder it is opened for, optionally running one program.
#include <QString>
#include <QStringList>

namespace platform {
class Launcher;
}

namespace console {

class Terminal {
public:
    // variable is the value of $TERMINAL (empty when unset).
    Terminal(platform::Launcher& launcher, QString variable);
    // The same with $TERMINAL read from the environment.
    explicit Terminal(platform::Launcher& launcher);

    // The terminals in the order they are tried.
    QStringList candidates() const;
    // The argument vector that has terminal run program: "--" for gnome-terminal, "-x" for
    // xfce4-terminal, "-e" for the others.
    static QStringList argvFor(const QString& terminal, const QStringList& program);

    struct Result {
        int error = 0;     // 0, or the errno of the last attempt
        QStringList tried; // the terminals that could not be started
        bool folderGone = false;
    };
    // Opens a terminal in folder, running program when one is given. Does not wait.
    Result open(const QString& folder, const QStringList& program = {}) const;

private:
    platform::Launcher& launcher_;
    QString variable_;
};

} // namespace console
