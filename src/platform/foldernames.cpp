#include "platform/foldernames.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The room a getdents64 call gets at least: more than the largest record.
constexpr std::size_t MinimumFree = 4096;
// The first buffer of a folder whose size says nothing, as large as the C library's.
constexpr std::size_t FirstSize = 32 * 1024;
// A record's fixed part: inode, offset, length, type.
constexpr std::size_t RecordHeader = offsetof(struct dirent64, d_name);

} // namespace

void FolderNames::reserve(std::size_t bytes) {
    if (bytes <= capacity_) {
        return;
    }
    const std::size_t capacity = std::max(bytes, capacity_ * 2);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (used_ > 0) {
        std::memcpy(grown.get(), storage_.get(), used_);
    }
    storage_ = std::move(grown);
    capacity_ = capacity;
}

int FolderNames::read(int fd, const Options& options) {
    used_ = 0;
    entries_.clear();
    // A record takes a little more than the folder's own entry for the name.
    reserve(options.sizeHint > 0 ? options.sizeHint + options.sizeHint / 2 + MinimumFree
                                 : FirstSize);
    if (options.sizeHint > 0) {
        // A record takes about as much as the folder stores per name, plus the header.
        entries_.reserve(options.sizeHint / 24);
    }
    for (;;) {
        if (capacity_ - used_ < MinimumFree) {
            reserve(capacity_ * 2);
        }
        const ssize_t n = ::getdents64(fd, storage_.get() + used_, capacity_ - used_);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            used_ = 0;
            entries_.clear();
            return error;
        }
        if (n == 0) {
            return 0;
        }
        const std::size_t end = used_ + std::size_t(n);
        if (end > UINT32_MAX) {
            used_ = 0;
            entries_.clear();
            return EOVERFLOW;
        }
        for (std::size_t pos = used_; pos < end;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(storage_.get() + pos);
            const std::size_t offset = pos + RecordHeader;
            pos += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.') {
                if (name[1] == '\0') {
                    continue;
                }
                const bool dotDot = name[1] == '.' && name[2] == '\0';
                if (dotDot ? !options.dotDot : !options.hidden) {
                    continue;
                }
            }
            entries_.push_back({std::uint32_t(offset), d->d_type});
        }
        used_ = end;
    }
}

void FolderNames::sortByName() {
    const char* names = storage_.get();
    std::sort(entries_.begin(), entries_.end(), [names](Entry a, Entry b) {
        return std::strcmp(names + a.offset, names + b.offset) < 0;
    });
}

void FolderNames::foldersLast(int fd) {
    for (Entry& entry : entries_) {
        struct stat st;
        if (entry.type == DT_UNKNOWN &&
            ::fstatat(fd, storage_.get() + entry.offset, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.type = static_cast<unsigned char>(IFTODT(st.st_mode));
        }
    }
    std::stable_partition(entries_.begin(), entries_.end(),
                          [](Entry e) { return e.type != DT_DIR; });
}

} // namespace platform
