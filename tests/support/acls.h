#pragma once
// POSIX ACLs for tests, through the acl package's setfacl and getfacl, and whether an
// ordinary user can read a file (tests run as root).
#include "support/filetrees.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <unistd.h>

namespace acls {

inline bool toolsPresent() {
    return !QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("getfacl")).isEmpty();
}

// setfacl -m entries (with -d: the default ACL of a folder). False where the file system has
// no ACLs or the tool failed.
inline bool set(const QString& path, const QString& entries, bool defaultAcl = false) {
    QStringList arguments;
    if (defaultAcl) {
        arguments << QStringLiteral("-d");
    }
    arguments << QStringLiteral("-m") << entries << QStringLiteral("--") << path;
    return QProcess::execute(QStringLiteral("setfacl"), arguments) == 0;
}

// The entries of the access and default ACL, numeric, without the header naming the file.
inline QByteArray of(const QString& path) {
    QProcess getfacl;
    getfacl.start(QStringLiteral("getfacl"),
                  {QStringLiteral("--omit-header"), QStringLiteral("--numeric"),
                   QStringLiteral("--absolute-names"), QStringLiteral("--"), path});
    getfacl.waitForFinished();
    return getfacl.readAllStandardOutput();
}

// Whether user and group 65534 may open path for reading.
inline bool ordinaryUserCanRead(const QString& path) {
    filetrees::AsOrdinaryUser nobody;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace acls
