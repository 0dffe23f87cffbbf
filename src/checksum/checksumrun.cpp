#include "checksum/checksumrun.h"

#include "checksum/checksumfile.h"
#include "platform/formats.h"
#include "platform/systemerror.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "platform/uniquefd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace checksum {

namespace {

platform::WriteCheck failed(int error) {
    return {error, platform::systemErrorText(error)};
}

// The file's size, or -1 when it is not a regular file or cannot be read.
qint64 readableSize(const QString& path) {
    const QByteArray native = platform::fileNameToBytes(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    const platform::UniqueFd fd(
        ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    return st.st_size;
}

} // namespace

ChecksumRun::ChecksumRun(QString folder, QStringList files, ChecksumRunView& view,
                         platform::HeldElsewhere heldElsewhere)
    : folder_(std::move(folder)), files_(std::move(files)), view_(view),
      heldElsewhere_(std::move(heldElsewhere)) {
    if (!folder_.endsWith(QLatin1Char('/'))) {
        folder_ += QLatin1Char('/');
    }
}

void ChecksumRun::setSizePieces(QString before, QString after) {
    sizeBefore_ = std::move(before);
    sizeAfter_ = std::move(after);
}

QString ChecksumRun::sizeText(const QString& path) const {
    const qint64 size = readableSize(path);
    const QString number = size == 0 ? QString() : platform::Formats::grouped(size);
    return sizeBefore_ + number + sizeAfter_;
}

platform::WriteCheck ChecksumRun::checkReadable(const QString& path,
                                                const platform::HeldElsewhere& heldElsewhere) {
    const QByteArray native = platform::fileNameToBytes(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        return failed(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return failed(EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        return {EINVAL, platform::Texts::current().text(
                            "Not a regular file: a pipe, socket or device has no content to sum.")};
    }
    {
        const platform::UniqueFd fd(
            ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.valid()) {
            return failed(errno);
        }
    }
    if (heldElsewhere && heldElsewhere(path)) {
        return {EBUSY, platform::Texts::current().text(
                           "The file is open for writing in another program.")};
    }
    return {};
}

bool ChecksumRun::start() {
    int handled = 0;
    std::int64_t read = 0;
    const auto keepGoing = [this, &read](std::int64_t bytes) {
        read += bytes;
        view_.progress(read);
        return !stop_.stopRequested();
    };
    for (const QString& name : files_) {
        if (stop_.stopRequested()) {
            break;
        }
        const QString path = folder_ + name;
        view_.showName(path);
        view_.showSize(sizeText(path));
        const platform::WriteCheck check = checkReadable(path, heldElsewhere_);
        if (!check.ok()) {
            view_.warning(path + QLatin1Char('\r') + check.message);
            continue;
        }
        view_.setGauge(++handled);
        read = 0;
        view_.progress(0);
        try {
            if (!ChecksumFile::write(path, type_, keepGoing)) {
                break;
            }
        } catch (const ChecksumError& e) {
            view_.warning(e.text());
            return false;
        } catch (const std::exception& e) {
            view_.warning(QString::fromLocal8Bit(e.what()));
            return false;
        }
    }
    view_.finished();
    return true;
}

} // namespace checksum
