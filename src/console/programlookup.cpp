/*
 * Finds the path of a program and names the words of a command that must be installed before it
 * can start; nothing is started here.
 */
#include "console/programlookup.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace console {

QString ProgramLookup::find(const QString& name) {
    if (name.isEmpty()) {
        return {};
    }
    if (name.contains(QLatin1Char('/'))) {
        // A relative name is checked against this process's current folder.
        const QFileInfo file(name);
        return file.isFile() && file.isExecutable() ? name : QString();
    }
    QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty()) {
        return onPath;
    }
    return QStandardPaths::findExecutable(
        name,
        {QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

QStringList ProgramLookup::needed(const QStringList& argv) {
    if (argv.isEmpty()) {
        return {};
    }
    QStringList programs{argv.first()};
    // Only the last part counts, so "/usr/bin/sudo" is a runner too.
    const QString runner = argv.first().section(QLatin1Char('/'), -1);
    if (runner != QLatin1String("sudo") && runner != QLatin1String("doas") &&
        runner != QLatin1String("pkexec")) {
        return programs;
    }
    // "sudo -n ufw status" needs sudo and ufw; "status" is an argument and is not looked up.
    for (qsizetype i = 1; i < argv.size(); ++i) {
        if (!argv[i].startsWith(QLatin1Char('-'))) {
            programs << argv[i];
            break;
        }
    }
    return programs;
}

} // namespace console
