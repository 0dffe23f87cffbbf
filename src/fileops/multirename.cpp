/*
 * Renames a set of entries in one folder and takes the finished renames back when one fails or a
 * stop is asked for. run() checks the pairs, opens the folder once and lets order() turn them into
 * steps; renameOne() carries out each step relative to that open folder, forwards for the run and
 * backwards for the undo. job() wraps run() for the job list and passes progress and result out
 * through the Shared it is given.
 */
#include "fileops/multirename.h"

#include "platform/job.h"
#include "platform/renamenoreplace.h"
#include "platform/systemerror.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "platform/uniquefd.h"

#include <QHash>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Step {
    QByteArray from;
    QByteArray to;
};

QString failureText(const QByteArray& name, int error) {
    return platform::fileNameFromBytes(name) + QStringLiteral(": ") +
           platform::systemErrorText(error);
}

// One rename in the folder. A name that differs only in case finds its own entry on a file
// system that ignores case: that one goes through a temporary name.
int renameOne(int dir, const QByteArray& from, const QByteArray& to) {
    int error = platform::renameNoReplace(dir, from.constData(), dir, to.constData());
    if (error == EEXIST) {
        struct stat a;
        struct stat b;
        // The entries themselves are compared, without following links, so a link and the file it
        // leads to are not taken for one. If a lookup fails or the entries differ, EEXIST stands.
        if (::fstatat(dir, from.constData(), &a, AT_SYMLINK_NOFOLLOW) == 0 &&
            ::fstatat(dir, to.constData(), &b, AT_SYMLINK_NOFOLLOW) == 0 &&
            platform::sameEntry(a, b)) {
            error = platform::renameThroughTemporary(dir, from.constData(), to.constData());
        }
    }
    return error;
}

// A name that is free in the folder, made from name so that one left behind tells what it was.
QByteArray temporaryName(int dir, const QByteArray& name) {
    // The cut is in bytes and leaves room for the suffix within the usual 255-byte limit for a
    // name.
    const QByteArray base = name.left(200);
    for (unsigned n = 1;; ++n) {
        QByteArray candidate = base + ".tandrel-rename-" + QByteArray::number(::getpid()) + '-' +
                               QByteArray::number(n);
        struct stat st;
        if (::fstatat(dir, candidate.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || n == 100000) {
            return candidate;
        }
    }
}

// The renames in an order in which none waits for a name still taken by another.
std::vector<Step> order(int dir, const std::vector<MultiRename::Pair>& pairs) {
    // Relies on run() having dropped unchanged pairs and refused repeated sources and targets, so
    // a name leads to at most one pair.
    QHash<QByteArray, int> sourceIndex;
    sourceIndex.reserve(qsizetype(pairs.size()));
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        sourceIndex.insert(pairs[i].from, int(i));
    }
    // next[i]: the pair whose source is i's target; it has to go before i.
    std::vector<int> next(pairs.size(), -1);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        next[i] = sourceIndex.value(pairs[i].to, -1);
    }
    std::vector<Step> steps;
    steps.reserve(pairs.size() + 2);
    std::vector<char> planned(pairs.size(), 0);
    std::vector<int> path;
    for (std::size_t start = 0; start < pairs.size(); ++start) {
        if (planned[start]) {
            continue;
        }
        path.clear();
        path.push_back(int(start));
        int j = next[start];
        // Follows the pairs that must go first. As no two pairs share a target, a ring can only
        // close at start. A planned pair ends the walk too: its steps are already in the list and
        // so run earlier.
        while (j >= 0 && !planned[std::size_t(j)] && j != int(start)) {
            path.push_back(j);
            j = next[std::size_t(j)];
        }
        for (const int i : path) {
            planned[std::size_t(i)] = 1;
        }
        const auto& first = pairs[start];
        if (j == int(start)) {
            // A cycle: the first item steps aside, the others follow backwards, then it comes
            // to its place.
            const QByteArray aside = temporaryName(dir, first.from);
            // For a→b, b→a the path is 0, 1 and the steps are a→temporary, b→a, temporary→b: three
            // steps for two pairs.
            steps.push_back({first.from, aside});
            for (std::size_t k = path.size(); k-- > 1;) {
                const auto& p = pairs[std::size_t(path[k])];
                steps.push_back({p.from, p.to});
            }
            steps.push_back({aside, first.to});
        } else {
            // For a→b, b→c the path is 0, 1 and is written backwards: b→c, then a→b into the freed
            // name.
            for (std::size_t k = path.size(); k-- > 0;) {
                const auto& p = pairs[std::size_t(path[k])];
                steps.push_back({p.from, p.to});
            }
        }
    }
    return steps;
}

} // namespace

// The order is kept, since order() sorts the swapped pairs afresh when they are run.
std::vector<MultiRename::Pair> MultiRename::reversed(const std::vector<Pair>& pairs) {
    std::vector<Pair> out;
    out.reserve(pairs.size());
    for (const Pair& p : pairs) {
        out.push_back({p.to, p.from});
    }
    return out;
}

MultiRename::Result MultiRename::run(const platform::Path& folder, const std::vector<Pair>& pairs,
                                     const platform::StopToken& stop, const Progress& progress) {
    Result result;
    std::vector<Pair> changing;
    changing.reserve(pairs.size());
    QSet<QByteArray> sources;
    QSet<QByteArray> targets;
    for (const Pair& p : pairs) {
        if (p.from == p.to) {
            continue;
        }
        // Names are compared as bytes. An unchanged pair was skipped above without being recorded,
        // so a→a beside b→a gets past this check and is left to the rename itself to refuse.
        if (sources.contains(p.from) || targets.contains(p.to)) {
            result.failure = failureText(sources.contains(p.from) ? p.from : p.to, EINVAL);
            return result;
        }
        sources.insert(p.from);
        targets.insert(p.to);
        changing.push_back(p);
    }
    const platform::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        result.failure =
            folder.toString() + QStringLiteral(": ") + platform::systemErrorText(errno);
        return result;
    }
    const std::vector<Step> steps = order(dir.get(), changing);
    const int total = int(steps.size());
    std::size_t done = 0;
    for (; done < steps.size(); ++done) {
        // Looked at only before a step, so a stop that comes during the last rename no longer
        // undoes the run.
        if (stop.stopRequested()) {
            result.stopped = true;
            break;
        }
        const Step& step = steps[done];
        // done is not advanced here, so the undo below starts at the step before the failed one.
        if (const int error = renameOne(dir.get(), step.from, step.to)) {
            result.failure = failureText(step.from, error);
            break;
        }
        if (progress) {
            progress(int(done) + 1, total);
        }
    }
    if (done == steps.size()) {
        result.done = std::move(changing);
        return result;
    }
    // Last step first: after b→c, a→b, the name b must be vacated before c can return to it. A
    // failed undo is noted and the remaining ones still go on.
    while (done-- > 0) {
        const Step& step = steps[done];
        if (const int error = renameOne(dir.get(), step.to, step.from)) {
            result.rollbackFailures.append(failureText(step.to, error));
        }
    }
    return result;
}

std::unique_ptr<platform::Job> MultiRename::job(const platform::Path& folder,
                                                std::vector<Pair> pairs,
                                                std::shared_ptr<Shared> shared) {
    QStringList sources;
    sources.reserve(qsizetype(pairs.size()));
    for (const Pair& p : pairs) {
        sources.append(folder.child(p.from).toString());
    }
    return std::make_unique<platform::Job>(
        platform::JobKind::Rename, sources, folder.toString(),
        [folder, pairs = std::move(pairs), shared](const platform::StopToken& stop) {
            // The job holds its own reference to shared, so the window may let go of it first. The
            // counters are separate relaxed atomics: a reader may see done at 1 while total is
            // still 0. result is a plain struct, to be read only after the job has finished.
            shared->result = run(folder, pairs, stop, [&shared](int done, int total) {
                shared->done.store(done, std::memory_order_relaxed);
                shared->total.store(total, std::memory_order_relaxed);
            });
            platform::OperationResult outcome;
            outcome.cancelled = shared->result.stopped;
            // A stopped run counts as aborted too, as succeeded() is false for it.
            outcome.aborted = !shared->result.succeeded();
            return outcome;
        });
}
