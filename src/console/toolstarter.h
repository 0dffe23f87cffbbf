#pragma once
// Starting the first program of a tool's list that is installed; nothing waits for it.
#include "console/terminal.h"
#include "platform/defaultapplication.h"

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
        // Where a program that runs in the terminal is installed; empty when it is not
        // (ProgramLookup::find).
        std::function<QString(const QString&)> findProgram;
        // The default application for a MIME type; its command is empty when there is none.
        std::function<platform::DefaultApplication(const QString&)> defaultApplication;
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

    // The program and arguments an entry names, without the form it is written in.
    static QStringList argumentsOf(const QString& entry);

private:
    int startOne(const QString& entry, const QString& folder) const;
    // ENOENT when a program argv needs is not installed.
    int startInTerminal(QStringList argv, const QString& folder, Terminal::Hold hold) const;

    Services services_;
};

} // namespace console
