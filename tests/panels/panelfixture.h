#pragma once
// A temporary folder with helpers to make files, folders and links for panel tests.
#include "platform/textdecoding.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

class PanelFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }

    // Through POSIX, so names that are not valid UTF-8 keep their bytes.
    void makeFile(const QString& relative, qint64 size = 0) const {
        const int fd = ::open(platform::fileNameToBytes(path(relative)).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray data(int(size), 'x');
        ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
        ::close(fd);
    }
    void makeFolder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    void makeLink(const QString& target, const QString& relative) const {
        ASSERT_EQ(symlink(platform::fileNameToBytes(target).constData(),
                          platform::fileNameToBytes(path(relative)).constData()),
                  0);
    }
};
