/*
 * Turns a sorted walk below a folder into a flat array of records whose paths and link targets lie
 * end to end in one byte buffer. read empties both, fills them from the walk's callback, then goes
 * over the records once more to set where the contents of each one end. treeOrder gives the order
 * of two paths without a walk, so it and the walk's sorting must stay in step.
 */
#include "compare/treelisting.h"

#include "platform/fileoperation.h"
#include "platform/walker.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace compare {

namespace {

// With 10,000 entries the counter is called at 4096, at 8192 and once more at the end with 10,000.
constexpr std::uint64_t CountEvery = 4096;

EntryKind kindOf(platform::WalkItem::Kind kind) {
    switch (kind) {
    case platform::WalkItem::Kind::Folder:
        return EntryKind::Folder;
    case platform::WalkItem::Kind::Link:
        return EntryKind::Link;
    case platform::WalkItem::Kind::Other:
        return EntryKind::Special;
    case platform::WalkItem::Kind::File:
    case platform::WalkItem::Kind::Unknown:
        break;
    }
    return EntryKind::File;
}

// The seconds are widened to 64 bits before they are multiplied: 5 s and 20 ns give 5,000,000,020,
// which 32 bits could not hold.
std::int64_t nanoseconds(const struct timespec& time) {
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

// The bytes are compared unsigned, so UTF-8 bytes above 127 come after the ASCII letters. When one
// path is the beginning of the other, the shorter goes first: "b" comes before "b/c", a folder
// before its contents.
int TreeListing::treeOrder(QByteArrayView a, QByteArrayView b) {
    const qsizetype common = std::min(a.size(), b.size());
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    const auto at = std::mismatch(pa, pa + common, pb).first - pa;
    if (at == common) {
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    }
    if (pa[at] == '/') {
        return -1;
    }
    if (pb[at] == '/') {
        return 1;
    }
    return pa[at] < pb[at] ? -1 : 1;
}

int TreeListing::read(const platform::Path& root, const std::atomic<bool>* stop,
                      const Counter& counter) {
    entries_.clear();
    bytes_.clear();
    stopped_ = false;
    platform::WalkOptions options;
    options.sorted = true;
    options.stop = stop;
    int rootError = 0;
    std::uint64_t counted = 0;
    const platform::WalkEnd end =
        platform::Walker(options).walk(root, [&](const platform::WalkItem& item) {
            // The root itself gets no record; a root that is a plain file ends the walk with
            // ENOTDIR.
            if (item.depth == 0) {
                rootError = item.error != 0 ? item.error : (item.isFolder() ? 0 : ENOTDIR);
                return rootError == 0 ? platform::WalkAction::Continue : platform::WalkAction::Quit;
            }
            if (item.excluded || platform::FileOperation::isTemporaryName(item.name)) {
                return platform::WalkAction::Skip;
            }
            Entry entry;
            entry.facts.kind = kindOf(item.kind);
            entry.facts.error = item.error;
            entry.facts.size = std::int64_t(item.st.st_size);
            entry.facts.modifiedNs = nanoseconds(item.st.st_mtim);
            entry.facts.mode = std::uint32_t(item.st.st_mode);
            entry.facts.device = std::uint64_t(item.st.st_rdev);
            entry.depth = std::uint32_t(item.depth - 1);
            entry.pathOffset = bytes_.size();
            const QByteArrayView relative = item.relativeBytes();
            entry.pathLength = std::uint32_t(relative.size());
            bytes_.append(relative);
            if (item.kind == platform::WalkItem::Kind::Link && item.error == 0) {
                // The target, to compare two links by where they point.
                char target[4096];
                // readlinkat writes no closing zero, so only the length it returns says how many
                // bytes belong to the target.
                const ssize_t length =
                    ::readlinkat(item.folderFd, item.name.data(), target, sizeof target);
                if (length < 0) {
                    entry.facts.error = errno;
                } else {
                    entry.targetLength = std::uint32_t(length);
                    bytes_.append(target, qsizetype(length));
                }
            }
            entries_.push_back(entry);
            if (counter && ++counted % CountEvery == 0) {
                counter(counted);
            }
            return platform::WalkAction::Continue;
        });
    stopped_ = end == platform::WalkEnd::Stopped;
    if (rootError != 0) {
        entries_.clear();
        bytes_.clear();
        return rootError;
    }
    // Where each entry's stretch ends: at the next entry that is no deeper.
    std::vector<std::uint32_t> open;
    // open holds the chain of entries whose end is not yet known, each deeper than the one before.
    // For a, a/b, a/c, d (depths 0, 1, 1, 0), a/c closes a/b at 2, then d closes a/c and a at 3,
    // and d itself is closed after the loop at 4.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        while (!open.empty() && entries_[open.back()].depth >= entries_[i].depth) {
            entries_[open.back()].end = std::uint32_t(i);
            open.pop_back();
        }
        open.push_back(std::uint32_t(i));
    }
    for (const std::uint32_t index : open) {
        entries_[index].end = std::uint32_t(entries_.size());
    }
    if (counter) {
        counter(counted);
    }
    return 0;
}

} // namespace compare
