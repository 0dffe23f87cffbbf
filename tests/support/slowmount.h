#pragma once
// A mount of tandrel-slowfs in a temporary folder for one test: a file system that answers as
// slowly as the test asks (setDelay), or fails listing its root (setError). Tests that need it
// skip themselves when FUSE cannot be used here (no /dev/fuse, no permission, no program).
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <unistd.h>

class SlowMount {
public:
    SlowMount() {
#ifdef TANDREL_SLOWFS
        const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            why_ = QStringLiteral("/dev/fuse cannot be opened here");
            return;
        }
        ::close(fd);
        QDir().mkpath(mountPoint());
        setDelay(0);
        daemon_.start(QStringLiteral(TANDREL_SLOWFS), {controlPath(), mountPoint()});
        QElapsedTimer clock;
        clock.start();
        while (!mounted() && clock.elapsed() < 5000 && daemon_.state() != QProcess::NotRunning) {
            QThread::msleep(10);
        }
        if (!mounted()) {
            why_ = QStringLiteral("tandrel-slowfs could not mount: ") +
                   QString::fromLocal8Bit(daemon_.readAllStandardError());
        }
#else
        why_ = QStringLiteral("built without libfuse3");
#endif
    }

    ~SlowMount() {
        unmount();
    }
    SlowMount(const SlowMount&) = delete;
    SlowMount& operator=(const SlowMount&) = delete;

    // Empty when the mount works; else why it cannot (for GTEST_SKIP).
    const QString& whyNot() const {
        return why_;
    }
    QString mountPoint() const {
        return dir_.path() + QStringLiteral("/mnt");
    }

    // Every call of the file system waits this long from now on.
    void setDelay(int ms) {
        delay_ = ms;
        writeControl();
    }
    // Reading a file's content waits this long more: the file opens, its data do not come.
    void setReadDelay(int ms) {
        readDelay_ = ms;
        writeControl();
    }
    // Listing the root fails with this errno (0: it works).
    void setError(int error) {
        error_ = error;
        writeControl();
    }
    // "folder" goes away for good once something has opened it.
    void setVanishing() {
        vanish_ = true;
        writeControl();
    }

    // The calls that reached the mount from this process's main thread since the mount (or
    // the last forgetCalls()), one "CALL PATH" each: a window that asks the mount itself waits
    // with it.
    QStringList mainThreadCalls() const {
        QFile log(controlPath() + QStringLiteral(".calls"));
        QStringList calls;
        if (!log.open(QIODevice::ReadOnly)) {
            return calls;
        }
        const QByteArray mainThread = QByteArray::number(::getpid()) + ' ';
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line.startsWith(mainThread)) {
                calls << QString::fromUtf8(line.mid(mainThread.size()));
            }
        }
        return calls;
    }
    void forgetCalls() {
        QFile log(controlPath() + QStringLiteral(".calls"));
        if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            log.close();
        }
    }

    // Takes the mount away (lazily, as a vanished server would): calls waiting on it fail.
    void unmount() {
        if (daemon_.state() == QProcess::NotRunning) {
            return;
        }
        QProcess::execute(QStringLiteral("fusermount3"),
                          {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint()});
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

private:
    QString controlPath() const {
        return dir_.path() + QStringLiteral("/control");
    }

    void writeControl() {
        QFile f(controlPath() + QStringLiteral(".new"));
        if (f.open(QIODevice::WriteOnly)) {
            f.write("delay=" + QByteArray::number(delay_) + "\nreaddelay=" +
                    QByteArray::number(readDelay_) + "\nerror=" + QByteArray::number(error_) +
                    "\nvanish=" + QByteArray::number(vanish_ ? 1 : 0) + "\n");
            f.close();
            QFile::remove(controlPath());
            f.rename(controlPath());
        }
    }

    bool mounted() const {
        QFile info(QStringLiteral("/proc/self/mountinfo"));
        return info.open(QIODevice::ReadOnly) &&
               info.readAll().contains(" " + mountPoint().toUtf8() + " ");
    }

    QTemporaryDir dir_;
    QProcess daemon_;
    QString why_;
    int delay_ = 0;
    int readDelay_ = 0;
    int error_ = 0;
    bool vanish_ = false;
};
