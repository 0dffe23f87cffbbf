#pragma once
// Kill tests: the child (the test program itself, running one test) prints "progress N" lines;
// the parent waits until N reaches a point, then kills it.
#include <QByteArray>
#include <QProcess>

namespace testsupport {

// Reads the child's progress lines until one says at least killAt or the child ends; returns
// the last N seen.
inline long long waitForProgress(QProcess& child, long long killAt) {
    long long seen = 0;
    QByteArray pending;
    while (seen < killAt && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        pending += child.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            if (line.startsWith("progress ")) {
                seen = line.mid(9).toLongLong();
            }
        }
    }
    return seen;
}

} // namespace testsupport
