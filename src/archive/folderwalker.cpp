#include "archive/folderwalker.h"

#include "platform/uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace archive {

namespace {

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Reads the names of a folder; errno on failure.
int listNames(const QByteArray& path, std::vector<QByteArray>& names) {
    platform::UniqueFd fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        return errno;
    }
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd.get()));
    if (!dir) {
        return errno;
    }
    fd.release();
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(entry->d_name);
        }
    }
    std::sort(names.begin(), names.end());
    return 0;
}

bool walkFolder(const QByteArray& path, const QByteArray& relative,
                std::vector<FolderId>& ancestors, const FolderWalker::Visitor& visit) {
    std::vector<QByteArray> names;
    if (const int error = listNames(path, names); error != 0) {
        FolderWalker::Item item;
        item.path = path;
        item.relative = relative;
        item.isFolder = true;
        item.error = error;
        return visit(item);
    }
    for (const QByteArray& name : names) {
        FolderWalker::Item item;
        item.path = path + '/' + name;
        item.relative = relative.isEmpty() ? name : relative + '/' + name;
        struct stat st {};
        if (::stat(item.path.constData(), &st) != 0) {
            continue; // a dangling link, or the entry went away
        }
        item.modified = st.st_mtime;
        item.mode = st.st_mode;
        if (S_ISDIR(st.st_mode)) {
            const FolderId id{st.st_dev, st.st_ino};
            if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) {
                continue;
            }
            item.isFolder = true;
            if (!visit(item)) {
                return false;
            }
            ancestors.push_back(id);
            const bool go = walkFolder(item.path, item.relative, ancestors, visit);
            ancestors.pop_back();
            if (!go) {
                return false;
            }
        } else if (S_ISREG(st.st_mode)) {
            item.size = static_cast<std::uint64_t>(st.st_size);
            if (!visit(item)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool FolderWalker::walk(const QByteArray& folder, const Visitor& visit) {
    std::vector<FolderId> ancestors;
    struct stat st {};
    if (::stat(folder.constData(), &st) == 0) {
        ancestors.push_back({st.st_dev, st.st_ino});
    }
    QByteArray root = folder;
    while (root.size() > 1 && root.endsWith('/')) {
        root.chop(1);
    }
    return walkFolder(root, QByteArray(), ancestors, visit);
}

std::optional<FolderWalker::Item> FolderWalker::itemAt(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) {
        return std::nullopt;
    }
    Item item;
    item.path = path;
    item.isFolder = S_ISDIR(st.st_mode);
    item.size = item.isFolder ? 0 : static_cast<std::uint64_t>(st.st_size);
    item.modified = st.st_mtime;
    item.mode = st.st_mode;
    return item;
}

} // namespace archive
