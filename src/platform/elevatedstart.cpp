#include "platform/elevatedstart.h"

#include "platform/processrunner.h"
#include "platform/textdecoding.h"
#include "platform/uniquefd.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int PollMs = 100;

// The user's private folder for ready files: made 0700 when missing; an existing one must be a
// real folder of the user's that nobody else may enter.
int privateFolder(QString* folder) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        return ENOENT;
    }
    *folder = runtime + QStringLiteral("/tandrel");
    const QByteArray raw = fileNameToBytes(*folder);
    if (::mkdir(raw.constData(), 0700) != 0 && errno != EEXIST) {
        return errno;
    }
    struct stat st;
    if (::lstat(raw.constData(), &st) != 0) {
        return errno;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        return EPERM;
    }
    return 0;
}

} // namespace

ElevatedStart::ElevatedStart(QObject* parent)
    : QObject(parent), status_(std::make_shared<std::atomic<int>>(-1)) {
    timer_.setInterval(PollMs);
    connect(&timer_, &QTimer::timeout, this, &ElevatedStart::poll);
}

ElevatedStart::~ElevatedStart() {
    if (!readyFile_.isEmpty()) {
        ::unlink(fileNameToBytes(readyFile_).constData());
    }
}

int ElevatedStart::prepare() {
    QString folder;
    if (const int error = privateFolder(&folder)) {
        return error;
    }
    quint64 random[2];
    QRandomGenerator::system()->fillRange(random);
    readyFile_ = folder + QStringLiteral("/elevated-%1%2")
                              .arg(random[0], 16, 16, QLatin1Char('0'))
                              .arg(random[1], 16, 16, QLatin1Char('0'));
    return 0;
}

int ElevatedStart::start(const QStringList& argv, const QString& folder) {
    status_->store(-1);
    // The reaping thread only stores the status: this object may be gone by the time it ends.
    const int error = ProcessRunner::startDetached(
        argv, folder, [status = status_](int waitStatus) { status->store(waitStatus); });
    if (error == 0) {
        timer_.start();
    }
    return error;
}

void ElevatedStart::poll() {
    struct stat st;
    if (!readyFile_.isEmpty() && ::lstat(fileNameToBytes(readyFile_).constData(), &st) == 0 &&
        S_ISREG(st.st_mode)) {
        timer_.stop();
        Q_EMIT running();
        return;
    }
    const int status = status_->load();
    if (status < 0) {
        return;
    }
    timer_.stop();
    Q_EMIT ended(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

int ElevatedStart::signalReady(const QString& readyFile) {
    const UniqueFd fd(::open(fileNameToBytes(readyFile).constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return fd.valid() ? 0 : errno;
}

} // namespace platform
