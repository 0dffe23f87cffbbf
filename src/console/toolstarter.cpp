#include "console/toolstarter.h"

#include "platform/launcher.h"

#include <cerrno>

namespace console {

namespace {

const QLatin1String terminalPrefix("terminal:");
const QLatin1String defaultPrefix("default:");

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
    QString command = entry.trimmed();
    if (command.startsWith(terminalPrefix, Qt::CaseInsensitive)) {
        command = command.mid(terminalPrefix.size());
    }
    return splitWords(command);
}

int ToolStarter::startOne(const QString& entry, const QString& folder) const {
    const QString trimmed = entry.trimmed();
    if (trimmed.startsWith(defaultPrefix, Qt::CaseInsensitive)) {
        const QStringList argv =
            services_.defaultApplication(trimmed.mid(defaultPrefix.size()).trimmed());
        return argv.isEmpty() ? ENOENT : services_.launcher.startCommand(argv, folder);
    }
    const QStringList argv = argumentsOf(trimmed);
    if (argv.isEmpty()) {
        return EINVAL;
    }
    if (trimmed.startsWith(terminalPrefix, Qt::CaseInsensitive)) {
        if (services_.findProgram(argv.first()).isEmpty()) {
            return ENOENT;
        }
        return services_.terminal.open(folder, argv).error;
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
