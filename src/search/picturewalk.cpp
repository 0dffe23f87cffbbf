#include "search/picturewalk.h"

#include <QElapsedTimer>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace search {

namespace {

bool endsWithIgnoringCase(QByteArrayView name, QByteArrayView suffix) {
    if (name.size() < suffix.size()) {
        return false;
    }
    const QByteArrayView tail = name.last(suffix.size());
    for (qsizetype i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
        if (c != suffix[i]) {
            return false;
        }
    }
    return true;
}

// A regular file (or a link to one) that this user can open for reading.
bool readablePicture(const platform::WalkItem& item) {
    if (item.folderFd < 0) {
        return false;
    }
    if (item.kind == platform::WalkItem::Kind::Link) {
        struct stat target;
        const QByteArray name = item.name.toByteArray();
        if (::fstatat(item.folderFd, name.constData(), &target, 0) != 0 ||
            !S_ISREG(target.st_mode)) {
            return false;
        }
    } else if (item.kind != platform::WalkItem::Kind::File || !S_ISREG(item.st.st_mode)) {
        return false;
    }
    const QByteArray name = item.name.toByteArray();
    const int fd =
        ::openat(item.folderFd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace

const std::vector<QByteArray>& PictureWalk::masks() {
    static const std::vector<QByteArray> list = {".wmf", ".ico", ".gif", ".jpeg", ".bmp",
                                                 ".emf", ".jpg", ".tif", ".tiff", ".png",
                                                 ".raw", ".psp", ".tga", ".webp"};
    return list;
}

int PictureWalk::maskIndex(QByteArrayView name) {
    const auto& list = masks();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (endsWithIgnoringCase(name, list[i])) {
            return int(i);
        }
    }
    return -1;
}

platform::WalkEnd PictureWalk::run(const platform::Path& root, const std::atomic<bool>* stop,
                                   const Callbacks& callbacks, int batchInterval) {
    platform::WalkOptions options;
    options.sorted = true;
    options.stop = stop;
    platform::Walker walker(options);

    std::vector<FoundPicture> batch;
    int total = 0;
    QElapsedTimer sinceBatch;
    sinceBatch.start();
    auto flush = [&] {
        if (!batch.empty() && callbacks.found) {
            callbacks.found(std::move(batch), total);
        }
        batch.clear();
        sinceBatch.restart();
    };

    // One folder at a time: its pictures mask by mask, then its subfolders in name order,
    // each walked completely before the next.
    std::vector<platform::Path> pending{root};
    while (!pending.empty()) {
        const platform::Path folder = std::move(pending.back());
        pending.pop_back();
        if (callbacks.examining) {
            callbacks.examining(folder);
        }
        std::vector<std::pair<int, FoundPicture>> pictures;
        std::vector<platform::Path> subfolders;
        const platform::WalkEnd end = walker.walk(folder, [&](const platform::WalkItem& item) {
            if (item.depth == 0) {
                return item.error == 0 && item.isFolder() ? platform::WalkAction::Continue
                                                          : platform::WalkAction::Skip;
            }
            if (item.isFolder()) {
                if (item.error == 0 && !item.excluded) {
                    subfolders.push_back(item.path);
                }
                return platform::WalkAction::Skip;
            }
            const int mask = maskIndex(item.name);
            if (mask >= 0 && item.error == 0 && readablePicture(item)) {
                pictures.emplace_back(mask, FoundPicture{item.path, item.path.fileName()});
            }
            return platform::WalkAction::Continue;
        });
        if (end == platform::WalkEnd::Stopped) {
            flush();
            return end;
        }
        std::stable_sort(pictures.begin(), pictures.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& picture : pictures) {
            batch.push_back(std::move(picture.second));
            ++total;
        }
        // The first screen fills at once; later finds come in batches.
        if (sinceBatch.elapsed() >= batchInterval || total <= 100) {
            flush();
        }
        std::reverse(subfolders.begin(), subfolders.end());
        for (platform::Path& subfolder : subfolders) {
            pending.push_back(std::move(subfolder));
        }
    }
    flush();
    return stop && stop->load() ? platform::WalkEnd::Stopped : platform::WalkEnd::Finished;
}

} // namespace search
