#include "platform/openforwriting.h"
#include "platform/textdecoding.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool openForWritingElsewhere(const QString& path) {
    const QByteArray name = platform::fileNameToBytes(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    // O_NONBLOCK: if the entry was swapped for a FIFO since the stat, open must not wait.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    bool busy = false;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    } else {
        busy = errno == EAGAIN || errno == EBUSY;
    }
    ::close(fd);
    return busy;
}

} // namespace platform
