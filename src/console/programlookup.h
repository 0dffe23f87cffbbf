#pragma once
// Where the programs the tools and the console start are installed. Administration programs
// (cfdisk, ufw) live in the sbin folders, which a user's PATH often leaves out.
#include <QString>
#include <QStringList>

namespace console {

class ProgramLookup {
public:
    // The program's path: found on PATH, else in /usr/local/sbin, /usr/sbin or /sbin; a name
    // with a "/" is taken as it stands when it can be run. Empty when it is not installed.
    static QString find(const QString& name);

    // The programs an argument vector needs: its first word, and for a first word that runs
    // another program with more rights (sudo, doas, pkexec) the first word after its options
    // (the tables use none that take a value).
    static QStringList needed(const QStringList& argv);
};

} // namespace console
