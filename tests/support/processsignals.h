#pragma once
// Whether a process the tests started has its handler for a signal in place, read from
// /proc/PID/status: a program that catches SIGTERM is up far enough to end cleanly on it.
#include <QByteArray>
#include <QFile>
#include <QString>

inline bool processCatches(qint64 pid, int sig) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            const quint64 mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return (mask >> (sig - 1)) & 1;
        }
    }
    return false;
}
