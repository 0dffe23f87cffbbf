#pragma once
// Starting the first program of a tool's list that is installed; nothing waits for it.
#include "console/terminal.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class Launcher;
}

namespace console {

class ToolStarter {
public:
    struct Services {
        platform::Launcher& launcher;
        Terminal terminal;
        // Where a program name is found on PATH; empty when it is not installed.
        std::function<QString(const QString&)> findProgram;
        // The command line of the default application for a MIME type; empty when none.
        std::function<QStringList(const QString&)> defaultApplication;
    };

    struct Result {
        bool started = false;
        QString program;   // the entry that started
        QStringList tried; // the entries before it that could not be started
        int error = 0;     // of the last failed attempt that was not "not installed"
    };

    explicit ToolStarter(Services services);

    // Tries the entries of a tool in order in folder (see ToolsTable for their forms).
    Result start(const QStringList& programs, const QString& folder) const;

    // The form an entry names: a plain program, one in the terminal, or a default application.
    static QStringList argumentsOf(const QString& entry);

private:
    int startOne(const QString& entry, const QString& folder) const;

    Services services_;
};

} // namespace console
