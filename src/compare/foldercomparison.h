#pragma once
// Two folder trees compared entry by entry, all the way down, by the rules of CompareRules. Both
// trees are listed at once, each on a thread of its own (TreeListing), then set side by side in
// one pass. Every name of either tree becomes a line: equal entries too, and folders that both
// trees hold, whose contents follow as lines of their own. A folder found on one side only, or
// facing something that is not a folder, is one line for all it holds (its facts count the
// entries and bytes in it), and so is a folder that could not be read. Contents, when asked
// for, are compared last, file pair by file pair.
//
// run goes on the thread of a job: it may take long, and on a mount that does not answer it
// waits with the system. Stopped early, it returns no lines.
#include "compare/comparerules.h"
#include "platform/path.h"
#include "platform/stoptoken.h"

#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <cstdint>
#include <vector>

namespace compare {

struct ComparisonLine {
    qsizetype pathOffset = 0; // the path below the two roots, in Comparison::paths
    std::uint32_t pathLength = 0;
    Status status = Status::Equal;
    EntryFacts left;
    EntryFacts right;
};

struct Comparison {
    platform::Path leftRoot;
    platform::Path rightRoot;
    CompareRules rules;
    // 0, or why the root named by failedRoot could not be read; there are no lines then.
    int error = 0;
    platform::Path failedRoot;
    bool stopped = false;
    std::vector<ComparisonLine> lines; // in the order of the trees (TreeListing::treeOrder)
    QByteArray paths;

    QByteArrayView path(std::size_t line) const {
        return QByteArrayView(paths).sliced(lines[line].pathOffset, lines[line].pathLength);
    }
    platform::Path leftPath(std::size_t line) const { return leftRoot.child(path(line)); }
    platform::Path rightPath(std::size_t line) const { return rightRoot.child(path(line)); }
};

// How far a comparison has come, for a window that looks now and then.
struct ComparisonProgress {
    std::atomic<std::uint64_t> listed{0};      // entries of both trees
    std::atomic<std::int64_t> contentDone{0};  // bytes compared by content
    std::atomic<std::int64_t> contentTotal{0}; // bytes to compare by content
};

class FolderComparison {
public:
    static Comparison run(const platform::Path& left, const platform::Path& right,
                          const CompareRules& rules, const platform::StopToken& stop,
                          ComparisonProgress* progress = nullptr);

    // Asks for the root's status: 0 or an errno value. A window calls it with a deadline before
    // it starts a comparison, to tell a drive that does not answer.
    static int probe(const platform::Path& root);

    // Whether the files at a and b hold the same bytes. Returns 0 or an errno value; failedB
    // tells which of the two failed. buffer is the caller's, kept from pair to pair.
    static int sameContent(const platform::Path& a, const platform::Path& b,
                           const std::atomic<bool>* stop, bool& same, bool& failedB,
                           std::vector<char>& buffer, std::atomic<std::int64_t>* done = nullptr);
};

} // namespace compare
