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

int AttributeEditor::apply(const QString& path, std::uint32_t oldBits, std::uint32_t newBits,
                           const std::optional<QDateTime>& modified) {
    const QString target = resolved(path);
    const QByteArray bytes = platform::fileNameToBytes(target);
    struct stat st {};
    if (::stat(bytes.constData(), &st) != 0) {
        return errno;
    }
    constexpr std::uint32_t stored =
        platform::AttrHidden | platform::AttrSystem | platform::AttrArchive;
    const bool modeChanges = ((oldBits ^ newBits) & platform::AttrReadOnly) != 0;
    const bool storedChanges = ((oldBits ^ newBits) & stored) != 0;
    const std::int64_t storedBefore =
        storedChanges ? platform::readStoredAttributes(target) : std::int64_t(-1);

    auto setMode = [&]() -> int {
        mode_t mode = st.st_mode & 07777;
        if (newBits & platform::AttrReadOnly) {
            mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
        } else {
            mode |= S_IWUSR;
        }
        return ::chmod(bytes.constData(), mode) == 0 ? 0 : errno;
    };
    auto undoMode = [&] { ::chmod(bytes.constData(), st.st_mode & 07777); };
    auto setStored = [&]() -> int {
        return platform::writeStoredAttributes(target, newBits & stored);
    };
    auto undoStored = [&] {
        if (storedBefore < 0) {
            platform::clearStoredAttributes(target);
        } else {
            platform::writeStoredAttributes(target, std::uint32_t(storedBefore));
        }
    };

    // Writing an extended attribute needs write permission: the stored bits go first unless
    // this change is what gives the item its write permission back.
    const bool modeFirst = modeChanges && !(newBits & platform::AttrReadOnly);
    int error = 0;
    bool modeDone = false;
    bool storedDone = false;
    if (modeFirst) {
        error = setMode();
        modeDone = error == 0;
    }
    if (error == 0 && storedChanges) {
        error = setStored();
        storedDone = error == 0;
    }
    if (error == 0 && modeChanges && !modeFirst) {
        error = setMode();
        modeDone = error == 0;
    }
    if (error == 0 && modified) {
        error = setModified(target, *modified);
    }
    if (error != 0) {
        // Undone in the opposite order, so that the stored bits are written back while the
        // item may be written.
        if (modeDone && !modeFirst) {
            undoMode();
        }
        if (storedDone) {
            undoStored();
        }
        if (modeDone && modeFirst) {
            undoMode();
        }
    }
    return error;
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
