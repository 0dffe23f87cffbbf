#include "fileops/attributeeditor.h"

#include "platform/attributes.h"
#include "platform/textdecoding.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The item behind any links; the path itself when it cannot be resolved.
QString resolved(const QString& path) {
    char buffer[PATH_MAX];
    if (::realpath(platform::fileNameToBytes(path).constData(), buffer) == nullptr) {
        return path;
    }
    return platform::fileNameFromBytes(buffer);
}

} // namespace

std::optional<std::uint32_t> AttributeEditor::read(const QString& path) {
    const std::int64_t bits = platform::attributesOf(resolved(path));
    if (bits < 0) {
        return std::nullopt;
    }
    return std::uint32_t(bits);
}

int AttributeEditor::write(const QString& path, std::uint32_t oldBits, std::uint32_t newBits) {
    const QString target = resolved(path);
    const QByteArray bytes = platform::fileNameToBytes(target);
    if ((oldBits ^ newBits) & platform::AttrReadOnly) {
        struct stat st {};
        if (::stat(bytes.constData(), &st) != 0) {
            return errno;
        }
        mode_t mode = st.st_mode & 07777;
        if (newBits & platform::AttrReadOnly) {
            mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
        } else {
            mode |= S_IWUSR;
        }
        if (::chmod(bytes.constData(), mode) != 0) {
            return errno;
        }
    }
    constexpr std::uint32_t stored =
        platform::AttrHidden | platform::AttrSystem | platform::AttrArchive;
    if ((oldBits ^ newBits) & stored) {
        return platform::writeStoredAttributes(target, newBits & stored);
    }
    return 0;
}

int AttributeEditor::setModified(const QString& path, const QDateTime& when) {
    const qint64 seconds = when.toSecsSinceEpoch();
    struct timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(seconds - (seconds % 2 + 2) % 2);
    if (::utimensat(AT_FDCWD, platform::fileNameToBytes(path).constData(), times, 0) != 0) {
        return errno;
    }
    return 0;
}
