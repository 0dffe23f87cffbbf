#include "viewer/atomicfile.h"

#include "platform/textdecoding.h"
#include "platform/uniquefd.h"

#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace viewer {

int AtomicFile::write(const QString& path, const QByteArray& bytes) {
    const QByteArray target = platform::fileNameToBytes(path);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash >= 0 ? target.left(slash + 1) : QByteArray();
    const QByteArray name = target.mid(slash + 1);
    QByteArray temporary;
    platform::UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        temporary = folder + '.' + name + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        // 0666 less the umask, as any new file gets.
        fd.reset(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd.valid() && errno != EEXIST) {
            return errno;
        }
    }
    if (!fd.valid()) {
        return EEXIST;
    }
    auto fail = [&](int error) {
        fd.reset();
        ::unlink(temporary.constData());
        return error;
    };
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd.get(), data, std::size_t(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        data += n;
        left -= n;
    }
    if (::fsync(fd.get()) != 0 && errno != EINVAL) {
        return fail(errno);
    }
    if (::close(fd.release()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return error;
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return error;
    }
    return 0;
}

} // namespace viewer
