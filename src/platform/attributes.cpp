#include "platform/attributes.h"

#include "platform/textdecoding.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* storedAttributeName = "user.DOSATTRIB";
constexpr std::uint32_t storedMask = AttrHidden | AttrSystem | AttrArchive;

bool isDotName(const char* name) {
    return name[0] == '.' && name[1] != '\0' && !(name[1] == '.' && name[2] == '\0');
}

// "0x" followed by hexadecimal digits; anything after them (Samba ends the text with a NUL and
// may append a binary record) is ignored.
std::int64_t parseStored(const char* value, std::size_t size) {
    if (size < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) {
        return -1;
    }
    std::uint64_t result = 0;
    std::size_t digits = 0;
    for (std::size_t i = 2; i < size && digits < 8; ++i, ++digits) {
        const char c = value[i];
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            break;
        }
        result = result << 4 | std::uint64_t(d);
    }
    return digits == 0 ? -1 : std::int64_t(result);
}

// getxattrat(2) is newer than the C library and the kernel headers of Debian 12: its number is
// the same in every architecture's table that has the calls after 5.1 in common.
#if defined(__NR_getxattrat)
constexpr long getxattratCall = __NR_getxattrat;
#elif defined(__x86_64__) || defined(__aarch64__) || defined(__riscv)
constexpr long getxattratCall = 464;
#else
constexpr long getxattratCall = -1;
#endif

// struct xattr_args of <linux/xattr.h>.
struct XattrArgs {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};

std::atomic<bool> getxattratMissing{getxattratCall < 0};

ssize_t getStoredAt(int folderFd, const char* name, char* buffer, std::size_t size) {
    XattrArgs args{reinterpret_cast<std::uintptr_t>(buffer), std::uint32_t(size), 0};
    return ssize_t(::syscall(getxattratCall, folderFd, name, AT_SYMLINK_NOFOLLOW,
                             storedAttributeName, &args, sizeof args));
}

std::int64_t readStoredRaw(const char* path) {
    char buffer[128];
    ssize_t n = lgetxattr(path, storedAttributeName, buffer, sizeof buffer);
    if (n >= 0) {
        return parseStored(buffer, std::size_t(n));
    }
    if (errno != ERANGE) {
        return -1;
    }
    // A larger record (Samba's binary form): the text still comes first.
    const ssize_t needed = lgetxattr(path, storedAttributeName, nullptr, 0);
    if (needed <= 0) {
        return -1;
    }
    std::string large(std::size_t(needed), '\0');
    n = lgetxattr(path, storedAttributeName, large.data(), large.size());
    return n < 0 ? -1 : parseStored(large.data(), std::size_t(n));
}

std::uint32_t combine(const char* name, mode_t mode, bool targetIsDir, std::int64_t stored) {
    std::uint32_t attr = 0;
    if (S_ISDIR(mode) || (S_ISLNK(mode) && targetIsDir)) {
        attr |= AttrDirectory;
    }
    if (S_ISLNK(mode)) {
        attr |= AttrReparsePoint;
    }
    if (!(mode & S_IWUSR)) {
        attr |= AttrReadOnly;
    }
    if (isDotName(name)) {
        attr |= AttrHidden;
    }
    if (stored >= 0) {
        attr |= std::uint32_t(stored) & storedMask;
    } else if (S_ISREG(mode)) {
        attr |= AttrArchive;
    }
    return attr;
}

// folder + "/" + name without a heap allocation for ordinary lengths.
class JoinedPath {
public:
    JoinedPath(const QByteArray& folder, const char* name) {
        const std::size_t folderLength = std::size_t(folder.size());
        const std::size_t nameLength = std::strlen(name);
        const bool slash = folderLength == 0 || folder.back() != '/';
        const std::size_t total = folderLength + (slash ? 1 : 0) + nameLength;
        char* out = buffer_;
        if (total >= sizeof buffer_) {
            large_.resize(total + 1);
            out = large_.data();
        }
        std::memcpy(out, folder.constData(), folderLength);
        std::size_t pos = folderLength;
        if (slash) {
            out[pos++] = '/';
        }
        std::memcpy(out + pos, name, nameLength + 1);
        path_ = out;
    }
    // The text points into the object itself: it is made in place, never copied.
    JoinedPath(const JoinedPath&) = delete;
    JoinedPath& operator=(const JoinedPath&) = delete;
    const char* c_str() const { return path_; }

private:
    char buffer_[PATH_MAX];
    std::string large_;
    const char* path_ = nullptr;
};

} // namespace

std::uint32_t attributesAt(const QByteArray& folderPath, const char* name, const struct stat& st,
                           bool targetIsDir) {
    const JoinedPath path(folderPath, name);
    return combine(name, st.st_mode, targetIsDir, readStoredRaw(path.c_str()));
}

std::uint32_t attributesAt(const QByteArray& folderPath, const char* name, const struct statx& stx,
                           bool targetIsDir) {
    const JoinedPath path(folderPath, name);
    std::uint32_t attr = combine(name, stx.stx_mode, targetIsDir, readStoredRaw(path.c_str()));
    if ((stx.stx_attributes_mask & STATX_ATTR_ENCRYPTED) &&
        (stx.stx_attributes & STATX_ATTR_ENCRYPTED)) {
        attr |= AttrEncrypted;
    }
    return attr;
}

std::int64_t attributesOf(const Path& path) {
    struct statx stx;
    if (path.isEmpty() ||
        statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE, &stx) != 0) {
        return -1;
    }
    bool targetIsDir = false;
    if (S_ISLNK(stx.stx_mode)) {
        struct stat target;
        targetIsDir = ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    }
    std::uint32_t attr =
        combine(path.name().constData(), stx.stx_mode, targetIsDir, readStoredRaw(path.c_str()));
    if ((stx.stx_attributes_mask & STATX_ATTR_ENCRYPTED) &&
        (stx.stx_attributes & STATX_ATTR_ENCRYPTED)) {
        attr |= AttrEncrypted;
    }
    return attr;
}

std::int64_t attributesOf(const QString& path) {
    return attributesOf(Path::fromString(path));
}

std::int64_t readStoredAttributes(const Path& path) {
    return readStoredRaw(path.c_str());
}

std::int64_t readStoredAttributes(const QString& path) {
    return readStoredAttributes(Path::fromString(path));
}

namespace {

// path() gives the entry's whole path, made only when the folder cannot answer.
template <typename WholePath>
std::int64_t readStoredIn(int folderFd, const char* name, const WholePath& path) {
    if (folderFd >= 0 && !getxattratMissing.load(std::memory_order_relaxed)) {
        char buffer[128];
        const ssize_t n = getStoredAt(folderFd, name, buffer, sizeof buffer);
        if (n >= 0) {
            return parseStored(buffer, std::size_t(n));
        }
        if (errno == ENOSYS) {
            getxattratMissing = true;
        } else if (errno == EPERM) {
            // A filter (a container's seccomp profile) may refuse a call it does not know with
            // EPERM. Reading never does that by itself, so the path tells.
            if (lgetxattr(path().c_str(), storedAttributeName, nullptr, 0) >= 0 || errno != EPERM) {
                getxattratMissing = true;
            }
        } else if (errno != ERANGE) {
            return -1;
        }
    }
    return readStoredRaw(path().c_str());
}

} // namespace

std::int64_t readStoredAttributesAt(int folderFd, const QString& folder, const QString& name) {
    return readStoredIn(folderFd, fileNameToBytes(name).constData(),
                        [&] { return Path::fromString(folder + name); });
}

std::int64_t readStoredAttributesAt(int folderFd, const QByteArray& folderPath, const char* name) {
    return readStoredIn(folderFd, name, [&] { return JoinedPath(folderPath, name); });
}

int writeStoredAttributes(const Path& path, std::uint32_t bits) {
    char text[16];
    const int length = std::snprintf(text, sizeof text, "0x%x", bits);
    if (lsetxattr(path.c_str(), storedAttributeName, text, std::size_t(length), 0) != 0) {
        return errno;
    }
    return 0;
}

int writeStoredAttributes(const QString& path, std::uint32_t bits) {
    return writeStoredAttributes(Path::fromString(path), bits);
}

int clearStoredAttributes(const QString& path) {
    if (lremovexattr(Path::fromString(path).c_str(), storedAttributeName) != 0 &&
        errno != ENODATA) {
        return errno;
    }
    return 0;
}

} // namespace platform
