#include "fileops/attributeeditor.h"

#include "platform/attributes.h"
#include "platform/textdecoding.h"

#include <unistd.h>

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

std::optional<AttributeEditor::Ownership> AttributeEditor::ownership(const QString& path) {
    struct stat st {};
    if (::stat(platform::fileNameToBytes(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    return Ownership{unsigned(st.st_mode), unsigned(st.st_uid), unsigned(st.st_gid)};
}

int AttributeEditor::apply(const QString& path, const Change& change) {
    const QString target = resolved(path);
    const QByteArray bytes = platform::fileNameToBytes(target);
    struct stat st {};
    if (::stat(bytes.constData(), &st) != 0) {
        return errno;
    }
    constexpr std::uint32_t stored =
        platform::AttrHidden | platform::AttrSystem | platform::AttrArchive;
    const mode_t oldMode = st.st_mode & 07777;
    mode_t newMode = oldMode;
    if (change.permissions) {
        newMode = mode_t(*change.permissions) & 07777;
    } else if ((change.oldBits ^ change.newBits) & platform::AttrReadOnly) {
        newMode = change.newBits & platform::AttrReadOnly
                      ? oldMode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)
                      : oldMode | S_IWUSR;
    }
    const bool modeChanges = newMode != oldMode;
    const bool storedChanges = ((change.oldBits ^ change.newBits) & stored) != 0;
    const bool ownerChanges = (change.owner && uid_t(*change.owner) != st.st_uid) ||
                              (change.group && gid_t(*change.group) != st.st_gid);
    const std::int64_t storedBefore =
        storedChanges ? platform::readStoredAttributes(target) : std::int64_t(-1);

    auto setMode = [&]() -> int { return ::chmod(bytes.constData(), newMode) == 0 ? 0 : errno; };
    auto undoMode = [&] { ::chmod(bytes.constData(), oldMode); };
    auto setStored = [&]() -> int {
        return platform::writeStoredAttributes(target, change.newBits & stored);
    };
    auto undoStored = [&] {
        if (storedBefore < 0) {
            platform::clearStoredAttributes(target);
        } else {
            platform::writeStoredAttributes(target, std::uint32_t(storedBefore));
        }
    };
    auto setOwner = [&]() -> int {
        const uid_t uid = change.owner ? uid_t(*change.owner) : uid_t(-1);
        const gid_t gid = change.group ? gid_t(*change.group) : gid_t(-1);
        return ::chown(bytes.constData(), uid, gid) == 0 ? 0 : errno;
    };
    // Taking the owner back may strip set-id bits: the old mode follows it.
    auto undoOwner = [&] {
        ::chown(bytes.constData(), st.st_uid, st.st_gid);
        ::chmod(bytes.constData(), oldMode);
    };

    // Writing an extended attribute needs write permission: the stored bits go first unless
    // this change is what gives the owner the write permission back.
    const bool modeFirst = modeChanges && (newMode & S_IWUSR) && !(oldMode & S_IWUSR);
    int error = 0;
    bool modeDone = false;
    bool storedDone = false;
    bool ownerDone = false;
    if (modeFirst) {
        error = setMode();
        modeDone = error == 0;
    }
    if (error == 0 && storedChanges) {
        error = setStored();
        storedDone = error == 0;
    }
    if (error == 0 && ownerChanges) {
        error = setOwner();
        ownerDone = error == 0;
    }
    // After the owner, which may have cleared set-id bits; again after an early mode then.
    if (error == 0 && modeChanges && (!modeFirst || (ownerDone && (newMode & 07000)))) {
        error = setMode();
        modeDone = modeDone || error == 0;
    }
    if (error == 0 && change.modified) {
        error = setModified(target, *change.modified);
    }
    if (error != 0) {
        // Undone in the opposite order, so that the stored bits are written back while the
        // item may be written.
        if (ownerDone) {
            undoOwner();
        }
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
