/*
 * Checks the detection of files that another process holds open for writing. A forked child opens
 * the file and two pipes keep it in step with the test: one reports that the open is done, the
 * other holds the child until release.
 */
#include "platform/openforwriting.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// Another process that holds path open for writing until it is released.
class Writer {
public:
    explicit Writer(const QByteArray& path) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) {
            return;
        }
        pid_ = ::fork();
        // The child blocks on the second pipe with the file open. It leaves through _exit so that
        // it runs none of the test program's cleanup.
        if (pid_ == 0) {
            const int fd = ::open(path.constData(), O_WRONLY);
            char c = fd >= 0 ? '1' : '0';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(release_[0], &c, 1);
            ::_exit(0);
        }
        char c = 0;
        // True only once the child has reported a successful open, so the check that follows
        // cannot come too early.
        ok_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == '1';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~Writer() { release(); }
    void release() {
        if (pid_ > 0) {
            (void)!::write(release_[1], "x", 1);
            ::waitpid(pid_, nullptr, 0);
            ::close(release_[0]);
            ::close(release_[1]);
            // Makes a second call harmless, as the destructor releases again. The waitpid above
            // ensures that the child's descriptor is closed on return.
            pid_ = -1;
        }
    }
    bool ok() const { return ok_; }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool ok_ = false;
};

TEST(OpenForWritingTest, SeesWritersOfOtherProcesses) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/file.txt";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    EXPECT_FALSE(openForWritingElsewhere(path));
    Writer writer(QFile::encodeName(path));
    ASSERT_TRUE(writer.ok());
    EXPECT_TRUE(openForWritingElsewhere(path));
    writer.release();
    EXPECT_FALSE(openForWritingElsewhere(path));
}

// A FIFO that were opened for reading would wait for a writer: the test would hang.
TEST(OpenForWritingTest, EverythingElseCountsAsFree) {
    QTemporaryDir tmp;
    const QString fifo = tmp.path() + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {tmp.path() + "/missing", tmp.path(), fifo}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(openForWritingElsewhere(path));
    }
}

} // namespace
