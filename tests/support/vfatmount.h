#pragma once
// A small FAT file system, which ignores the case of names, mounted from an image in a
// temporary folder. Tests that need it skip where making or mounting it is not possible.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/mount.h>

namespace vfat {

// Runs a program with its output kept from the test log; returns its exit code, or -1.
inline int run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        return -1;
    }
    return process.exitCode();
}

class Mount {
public:
    Mount() {
        const QString mkfs = QStandardPaths::findExecutable(
            QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (!dir_.isValid() || mkfs.isEmpty()) {
            reason_ = QStringLiteral("mkfs.vfat (dosfstools) is missing");
            return;
        }
        const QString image = dir_.filePath(QStringLiteral("fat.img"));
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(4 << 20)) {
            reason_ = QStringLiteral("cannot make the image");
            return;
        }
        file.close();
        if (run(mkfs, {QStringLiteral("-n"), QStringLiteral("TEST"), image}) != 0 ||
            !QDir(dir_.path()).mkdir(QStringLiteral("m"))) {
            reason_ = QStringLiteral("mkfs.vfat failed");
            return;
        }
        if (run(QStringLiteral("mount"),
                {QStringLiteral("-o"), QStringLiteral("loop"), image, path()}) != 0) {
            reason_ = QStringLiteral("mounting a FAT image is not allowed here");
            return;
        }
        mounted_ = true;
    }
    ~Mount() {
        if (mounted_) {
            ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
        }
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    bool mounted() const { return mounted_; }
    QString reason() const { return reason_; }
    QString path() const { return dir_.filePath(QStringLiteral("m")); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString reason_;
};

} // namespace vfat
