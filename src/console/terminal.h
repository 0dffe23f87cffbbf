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
    // When the window of a program run in the terminal stays open after it ends, until a key
    // is pressed: a terminal closes with its program, and a message of a program that fails at
    // once would be gone before it could be read.
    enum class Hold {
        OnFailure, // when it ends with a status other than 0 (not installed, no rights, ...)
        Always,    // also after success: programs that print a report and end
    };

    // variable is the value of $TERMINAL (empty when unset); english chooses the language of
    // the line that asks for a key.
    Terminal(platform::Launcher& launcher, QString variable, bool english = true);
    // The same with $TERMINAL read from the environment.
    static Terminal fromEnvironment(platform::Launcher& launcher, bool english);

    // The terminals in the order they are tried.
    QStringList candidates() const;
    // The argument vector that has terminal run program: "--" for gnome-terminal, "-x" for
    // xfce4-terminal, "-e" for the others.
    static QStringList argvFor(const QString& terminal, const QStringList& program);
    // program run by sh so that the window stays until a key is pressed as hold says;
    // statusLabel precedes a failed program's exit status, prompt asks for the key.
    static QStringList heldProgram(const QStringList& program, Hold hold,
                                   const QString& statusLabel, const QString& prompt);

    struct Result {
        int error = 0;     // 0, or the errno of the last attempt
        QStringList tried; // the terminals that could not be started
        bool folderGone = false;
    };
    // Opens a terminal in folder, running program when one is given. Does not wait.
    Result open(const QString& folder, const QStringList& program = {},
                Hold hold = Hold::OnFailure) const;

private:
    platform::Launcher& launcher_;
    QString variable_;
    bool english_;
};

} // namespace console
