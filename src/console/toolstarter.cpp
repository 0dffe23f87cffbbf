#include "console/toolstarter.h"

#include "console/programlookup.h"
#include "platform/launcher.h"

#include <cerrno>

namespace console {

namespace {

const QLatin1String terminalPrefix("terminal:");
const QLatin1String heldTerminalPrefix("terminal-hold:");
const QLatin1String defaultPrefix("default:");

// The prefix of an entry that runs in the terminal; empty for the other forms.
QLatin1String terminalForm(const QString& entry) {
    for (const QLatin1String prefix : {terminalPrefix, heldTerminalPrefix}) {
        if (entry.startsWith(prefix, Qt::CaseInsensitive)) {
            return prefix;
        }
    }
    return QLatin1String();
}

// Words as a shell would split them: blanks separate, '...' keeps everything, "..." keeps
// all but \" and \\, and a backslash outside quotes takes the next character as it is.
QStringList splitWords(const QString& text) {
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quote == QLatin1Char('\'')) {
            if (c == quote) {
                quote = QChar();
            } else {
                word += c;
            }
        } else if (quote == QLatin1Char('"')) {
            if (c == quote) {
                quote = QChar();
            } else if (c == QLatin1Char('\\') && i + 1 < text.size() &&
                       (text[i + 1] == QLatin1Char('"') || text[i + 1] == QLatin1Char('\\'))) {
                word += text[++i];
            } else {
                word += c;
            }
        } else if (c.isSpace()) {
            if (inWord) {
                words << word;
                word.clear();
                inWord = false;
            }
        } else {
            inWord = true;
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('\\') && i + 1 < text.size()) {
                word += text[++i];
            } else {
                word += c;
            }
        }
    }
    if (inWord) {
        words << word;
    }
    return words;
}

} // namespace

ToolStarter::ToolStarter(Services services) : services_(std::move(services)) {}

QStringList ToolStarter::argumentsOf(const QString& entry) {
    const QString command = entry.trimmed();
    return splitWords(command.mid(terminalForm(command).size()));
}

int ToolStarter::startInTerminal(QStringList argv, const QString& folder,
                                 Terminal::Hold hold) const {
    const QStringList needed = ProgramLookup::needed(argv);
    for (const QString& program : needed) {
        if (services_.findProgram(program).isEmpty()) {
            return ENOENT;
        }
    }
    // The terminal's own PATH may lack the folder the program was found in.
    argv.first() = services_.findProgram(argv.first());
    return services_.terminal.open(folder, argv, hold).error;
}

int ToolStarter::startOne(const QString& entry, const QString& folder) const {
    const QString trimmed = entry.trimmed();
    if (trimmed.startsWith(defaultPrefix, Qt::CaseInsensitive)) {
        const platform::DefaultApplication application =
            services_.defaultApplication(trimmed.mid(defaultPrefix.size()).trimmed());
        if (application.command.isEmpty()) {
            return ENOENT;
        }
        // An editor such as vim has no window: it needs the terminal its entry asks for.
        return application.terminal
                   ? startInTerminal(application.command, folder, Terminal::Hold::OnFailure)
                   : services_.launcher.startCommand(application.command, folder);
    }
    const QStringList argv = argumentsOf(trimmed);
    if (argv.isEmpty()) {
        return EINVAL;
    }
    const QLatin1String form = terminalForm(trimmed);
    if (form == heldTerminalPrefix) {
        return startInTerminal(argv, folder, Terminal::Hold::Always);
    }
    if (form == terminalPrefix) {
        return startInTerminal(argv, folder, Terminal::Hold::OnFailure);
    }
    return services_.launcher.startCommand(argv, folder);
}

ToolStarter::Result ToolStarter::start(const QStringList& programs, const QString& folder) const {
    Result result;
    for (const QString& entry : programs) {
        const int error = startOne(entry, folder);
        if (error == 0) {
            result.started = true;
            result.program = entry;
            return result;
        }
        if (error != ENOENT) {
            result.error = error;
        }
        result.tried << entry.trimmed();
    }
    return result;
}

} // namespace console
