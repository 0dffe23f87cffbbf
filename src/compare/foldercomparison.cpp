/*
 * Compares two trees in three stages: both are listed in parallel, the sorted listings are merged
 * into lines, and file pairs that need their contents read are compared by a small pool of
 * threads. The merge records such pairs by line index and gives them a provisional status, which
 * the pool replaces. Each stage can be stopped, and a stop returns no lines. sameContent does the
 * reading for one pair and needs nothing from the comparison, so it can be used by itself.
 */
#include "compare/foldercomparison.h"

#include "compare/treelisting.h"
#include "platform/readfull.h"
#include "platform/uniquefd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace compare {

namespace {

// 1 MiB: how much of each file is read at a time, and the size from which read-ahead is asked for.
constexpr std::size_t ContentBlock = std::size_t(1) << 20;
// Threads that compare contents, the one that runs the comparison among them.
constexpr std::size_t ContentThreads = 4;

// The facts of a listed entry; for a folder whose contents are not compared, with the entries
// and bytes in it.
EntryFacts summed(const TreeListing& listing, std::size_t index) {
    EntryFacts facts = listing[index].facts;
    if (facts.kind != EntryKind::Folder) {
        return facts;
    }
    facts.size = 0;
    // end is the index after the last entry below the folder, at any depth: a folder at 5 with end
    // 9 holds 6, 7 and 8, so 3 items.
    facts.items = listing[index].end - std::uint32_t(index) - 1;
    for (std::size_t i = index + 1; i < listing[index].end; ++i) {
        // Links and special files count as items but add no bytes.
        if (listing[i].facts.kind == EntryKind::File) {
            facts.size += listing[i].facts.size;
        }
    }
    return facts;
}

// Opens a regular file for reading and tells its size. Returns 0 or an errno value.
int openRegular(const platform::Path& path, platform::UniqueFd& fd, off_t& size) {
    // Not waiting for a writer should the entry have become a FIFO since it was listed.
    fd.reset(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    // Either call leaves its reason in errno; fstat is not reached with a descriptor that is not
    // valid.
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
        return errno;
    }
    // Checked on the open descriptor, not the path, so it holds for the very file that will be
    // read.
    if (!S_ISREG(st.st_mode)) {
        return EINVAL;
    }
    size = st.st_size;
    if (size >= off_t(ContentBlock)) {
        ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    return 0;
}

} // namespace

int FolderComparison::probe(const platform::Path& root) {
    struct stat st;
    // stat follows links, so a root that is a link to a folder is answered for by its target.
    return ::stat(root.c_str(), &st) == 0 ? 0 : errno;
}

int FolderComparison::sameContent(const platform::Path& a, const platform::Path& b,
                                  const std::atomic<bool>* stop, bool& same, bool& failedB,
                                  std::vector<char>& buffer, std::atomic<std::int64_t>* done) {
    // Set first, so that every early return leaves same false. A return of 0 with same false means
    // that both could be read and differ.
    same = false;
    failedB = false;
    platform::UniqueFd first;
    platform::UniqueFd second;
    off_t firstSize = 0;
    off_t secondSize = 0;
    if (const int error = openRegular(a, first, firstSize)) {
        return error;
    }
    if (const int error = openRegular(b, second, secondSize)) {
        failedB = true;
        return error;
    }
    // The sizes are asked for afresh after opening; files that now differ in size are told apart
    // without a read.
    if (firstSize != secondSize) {
        return 0;
    }
    // One block for each file. The caller passes the same buffer again, so only its first pair
    // pays for the memory.
    buffer.resize(2 * ContentBlock);
    char* one = buffer.data();
    char* two = one + ContentBlock;
    // The sizes are known: no read at the end to find it.
    for (off_t left = firstSize; left > 0;) {
        // Looked at before each block, so a stop waits for one block of each file at most, not for
        // the whole pair.
        if (stop && stop->load(std::memory_order_relaxed)) {
            return ECANCELED;
        }
        // A file of 2.5 MiB is read as 1, 1 and 0.5 MiB.
        const std::size_t want = std::size_t(std::min<off_t>(left, off_t(ContentBlock)));
        const ssize_t n = platform::readFull(first.get(), one, want);
        if (n < 0) {
            return errno;
        }
        const ssize_t m = platform::readFull(second.get(), two, want);
        if (m < 0) {
            failedB = true;
            return errno;
        }
        // Shorter than it said: it changed meanwhile.
        if (n != ssize_t(want) || m != ssize_t(want) || std::memcmp(one, two, want) != 0) {
            return 0;
        }
        // Counts the bytes of one file, not of both, as contentTotal does.
        if (done) {
            done->fetch_add(n, std::memory_order_relaxed);
        }
        left -= n;
    }
    // Two empty files get here without a read and are the same.
    same = true;
    return 0;
}

Comparison FolderComparison::run(const platform::Path& leftRoot, const platform::Path& rightRoot,
                                 const CompareRules& rules, const platform::StopToken& stop,
                                 ComparisonProgress* progress) {
    Comparison out;
    out.leftRoot = leftRoot;
    out.rightRoot = rightRoot;
    out.rules = rules;

    // Each side counts what it listed since its last report.
    std::atomic<std::uint64_t>* listed = progress ? &progress->listed : nullptr;
    // The listing reports its running total, while listed is shared by both sides, so only the
    // growth is added: reports of 100 and then 250 add 100 and 150. Each side has its own last,
    // used by its thread alone.
    const auto counter = [listed](std::uint64_t* last) {
        return [listed, last](std::uint64_t entries) {
            if (listed) {
                listed->fetch_add(entries - *last, std::memory_order_relaxed);
            }
            *last = entries;
        };
    };
    std::uint64_t leftCounted = 0;
    std::uint64_t rightCounted = 0;
    TreeListing left;
    TreeListing right;
    int leftError = 0;
    std::thread leftThread(
        [&] { leftError = left.read(leftRoot, stop.flag(), counter(&leftCounted)); });
    const int rightError = right.read(rightRoot, stop.flag(), counter(&rightCounted));
    // leftError and left belong to the other thread until this join.
    leftThread.join();
    if (leftError != 0 || rightError != 0) {
        // When both roots fail, the left one is named.
        out.error = leftError != 0 ? leftError : rightError;
        out.failedRoot = leftError != 0 ? leftRoot : rightRoot;
        return out;
    }
    if (left.stopped() || right.stopped() || stop.stopRequested()) {
        out.stopped = true;
        return out;
    }

    out.lines.reserve(std::max(left.size(), right.size()));
    // Indexes of lines, not pointers: lines may still grow and move its memory.
    std::vector<std::size_t> byContent;
    const auto add = [&](QByteArrayView path, Status status, const EntryFacts& l,
                         const EntryFacts& r) {
        ComparisonLine line;
        // The offset is taken before the path is appended. After "a" and "a/b" the buffer holds
        // "aa/b", with offsets 0 and 1 and lengths 1 and 3.
        line.pathOffset = out.paths.size();
        line.pathLength = std::uint32_t(path.size());
        line.status = status;
        line.left = l;
        line.right = r;
        out.paths.append(path);
        out.lines.push_back(line);
    };
    std::size_t i = 0;
    std::size_t j = 0;
    // A merge of two listings in the same order: the entry that comes first has no partner on the
    // other side. A side that has run out counts as coming later, so the rest of the other is
    // taken over.
    while (i < left.size() || j < right.size()) {
        const int order = i >= left.size()    ? 1
                          : j >= right.size() ? -1
                                              : TreeListing::treeOrder(left.path(i), right.path(j));
        if (order < 0) {
            const EntryFacts facts = summed(left, i);
            add(left.path(i), rules.classify(facts, EntryFacts()), facts, EntryFacts());
            // Steps over everything below a folder, which the line's summed facts already stand
            // for.
            i = left[i].end;
            continue;
        }
        if (order > 0) {
            const EntryFacts facts = summed(right, j);
            add(right.path(j), rules.classify(EntryFacts(), facts), EntryFacts(), facts);
            j = right[j].end;
            continue;
        }
        const EntryFacts& l = left[i].facts;
        const EntryFacts& r = right[j].facts;
        if (l.kind == EntryKind::Folder && r.kind == EntryKind::Folder && l.error == 0 &&
            r.error == 0) {
            // Both hold the folder: its contents are the next lines.
            add(left.path(i), Status::Equal, l, r);
            // One step, not to end: this leads into the folder on both sides at once.
            ++i;
            ++j;
            continue;
        }
        const EntryFacts ls = summed(left, i);
        const EntryFacts rs = summed(right, j);
        // Classified as if the data differed; where needsData says that this matters, the answer
        // is put right below, or later by compareContents.
        Status status = rules.classify(ls, rs);
        if (rules.needsData(ls, rs)) {
            // The listing already holds the targets of links, so these are settled here without
            // the pool.
            if (ls.kind == EntryKind::Link) {
                status = rules.classify(ls, rs, left.linkTarget(i) == right.linkTarget(j));
            } else {
                // The index the line is about to get: add runs after this.
                byContent.push_back(out.lines.size());
                if (progress) {
                    progress->contentTotal.fetch_add(ls.size, std::memory_order_relaxed);
                }
            }
        }
        add(left.path(i), status, ls, rs);
        i = left[i].end;
        j = right[j].end;
    }

    // Pair by pair on a few threads: the files are small more often than not, and each pair
    // costs more calls than bytes.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    const auto compareContents = [&] {
        std::vector<char> buffer;
        // Each k goes to one thread, so each line is written by one thread and needs no lock;
        // lines no longer grows by now.
        for (std::size_t k; (k = next.fetch_add(1)) < byContent.size();) {
            const std::size_t index = byContent[k];
            ComparisonLine& line = out.lines[index];
            bool same = false;
            bool failedRight = false;
            const int error =
                sameContent(out.leftPath(index), out.rightPath(index), stop.flag(), same,
                            failedRight, buffer, progress ? &progress->contentDone : nullptr);
            // A stop seen after a finished pair ends the thread as well, and its result is not
            // stored, since all lines are dropped anyway.
            if (error == ECANCELED || stop.stopRequested()) {
                stopped = true;
                return;
            }
            if (error != 0) {
                (failedRight ? line.right : line.left).error = error;
            }
            // The error stored above makes this Unreadable; without one, same decides between
            // Equal and a status by date.
            line.status = rules.classify(line.left, line.right, same);
        }
    };
    if (!byContent.empty()) {
        // One helper for every 64 pairs after the first, 3 at most: 64 pairs give none, 65 one,
        // 193 or more three. A short list is not worth starting a thread.
        const std::size_t helpers =
            std::min<std::size_t>(ContentThreads - 1, (byContent.size() - 1) / 64);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < helpers; ++t) {
            threads.emplace_back(compareContents);
        }
        // The calling thread takes pairs too, so the work gets done even without helpers.
        compareContents();
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    // Lines not reached still have their provisional status, so none are handed out.
    if (stopped) {
        out.stopped = true;
        out.lines.clear();
        out.paths.clear();
    }
    return out;
}

} // namespace compare
