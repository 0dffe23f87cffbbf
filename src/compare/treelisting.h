#pragma once
// One side of a folder comparison: every entry below a folder as a compact record, in the
// order of a depth-first walk that takes each folder's names in byte order. In that order the
// entries of a folder follow it at once, so two listings are compared in one pass (treeOrder),
// and a folder and everything in it are one stretch of records (Entry::end). Links are listed
// as links with their targets, never followed; what the walk could not read is an entry with
// its error. The file operation engine's temporary entries are left out.
#include "compare/comparerules.h"
#include "platform/path.h"

#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace compare {

class TreeListing {
public:
    struct Entry {
        EntryFacts facts;
        qsizetype pathOffset = 0; // the path below the root, in bytes()
        std::uint32_t pathLength = 0;
        std::uint32_t targetLength = 0; // a link's target follows its path in bytes()
        std::uint32_t depth = 0;        // 0 for the entries of the root itself
        std::uint32_t end = 0;          // the index after the last entry inside this one
    };

    // Called now and then with the number of entries listed so far.
    using Counter = std::function<void(std::uint64_t entries)>;

    // Lists everything below root. Returns 0, or the errno with which root itself could not
    // be read (ENOTDIR when it is no folder). stop ends the walk early (stopped() says so).
    int read(const platform::Path& root, const std::atomic<bool>* stop,
             const Counter& counter = {});

    bool stopped() const { return stopped_; }
    std::size_t size() const { return entries_.size(); }
    const Entry& operator[](std::size_t index) const { return entries_[index]; }
    QByteArrayView path(std::size_t index) const {
        const Entry& e = entries_[index];
        return QByteArrayView(bytes_).sliced(e.pathOffset, e.pathLength);
    }
    QByteArrayView linkTarget(std::size_t index) const {
        const Entry& e = entries_[index];
        return QByteArrayView(bytes_).sliced(e.pathOffset + e.pathLength, e.targetLength);
    }

    // The order of the listing: negative when path a comes before b. Paths compare byte by
    // byte, except that the end of a name ("/") comes before every byte, so "a/x" comes before
    // "a-b", as the walk has it.
    static int treeOrder(QByteArrayView a, QByteArrayView b);

private:
    std::vector<Entry> entries_;
    QByteArray bytes_;
    bool stopped_ = false;
};

} // namespace compare
