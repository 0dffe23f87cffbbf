/*
 * Carries out a SyncPlan through the platform's file engine and reports each line's outcome to the
 * view. run copies first, to the right and then to the left, one target folder at a time through
 * copyGroup, and then deletes line by line through deleteLine. One EngineUi answers the engine's
 * questions during the whole run and collects in notes what was skipped; the notes are cleared
 * before each operation. Since time passes between comparison and run, entries about to be
 * replaced or deleted are first held against the recorded facts. gaugeDone_ and gaugeTotal_ carry
 * progress across operations, and Summary gathers counts, failures and whether the run was
 * stopped.
 */
#include "compare/syncrun.h"

#include "platform/fileoperation.h"
#include "platform/itemset.h"
#include "platform/job.h"
#include "platform/systemerror.h"
#include "platform/texts.h"

#include <QHash>
#include <cerrno>
#include <sys/stat.h>

namespace compare {

namespace {

EntryKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return EntryKind::File;
    }
    if (S_ISDIR(mode)) {
        return EntryKind::Folder;
    }
    if (S_ISLNK(mode)) {
        return EntryKind::Link;
    }
    return EntryKind::Special;
}

std::int64_t nanoseconds(const struct timespec& time) {
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Whether the entry at path is still what facts say: of the same kind, and a file or link of
// the same size and time. A folder may have changed inside; what it holds goes with it.
bool stillAsSeen(const EntryFacts& facts, const struct stat& st) {
    // kindOf never yields None, so facts of a missing entry match nothing that exists now: a
    // target that appeared since the comparison counts as changed.
    if (kindOf(st.st_mode) != facts.kind) {
        return false;
    }
    if (facts.kind != EntryKind::File && facts.kind != EntryKind::Link) {
        return true;
    }
    return std::int64_t(st.st_size) == facts.size && nanoseconds(st.st_mtim) == facts.modifiedNs;
}

} // namespace

// The engine's side of the run: progress to the view, a stop cancels, a name in the target is
// replaced only when the comparison saw it as it is now.
class SyncRun::EngineUi : public platform::OperationUi {
public:
    EngineUi(const platform::StopToken& stop, bool english, platform::RunView& view,
             std::shared_ptr<platform::OperationUi> questions)
        : stop_(stop), texts_(english), view_(view), questions_(std::move(questions)) {}

    // The targets of the copy under way and what the comparison found there.
    QHash<QString, EntryFacts> expected;
    // Targets left alone because they changed since the comparison.
    std::vector<platform::OperationFailure> notes;
    // Work finished before the current operation; progress adds the operation's own bytes to it.
    // With 101 done before and 50 bytes now, the gauge stands at 151.
    std::int64_t gaugeBase = 0;
    std::int64_t gaugeTotal = 0;

    QString changed() const { return texts_.text("changed after the comparison; left as it is"); }

    void started(platform::OperationKind) override {}
    void progress(const platform::OperationProgress& p) override {
        view_.showName(platform::Path::fromString(p.currentName).displayText());
        view_.setBar(std::int64_t(p.bytesDone), std::int64_t(p.bytesTotal));
        view_.setGauge(gaugeBase + std::int64_t(p.bytesDone), gaugeTotal);
    }
    bool cancelRequested() override { return stop_.stopRequested(); }
    platform::ConflictAnswer askConflict(const platform::Conflict& c) override {
        const auto found = expected.constFind(c.targetPath);
        // Replacing is allowed only for a target that belongs to a line of this group and still
        // looks as it was compared. Other conflicts, such as one inside a copied folder, are
        // skipped and noted, and the note makes the line fail in copyGroup.
        if (found != expected.constEnd() && matches(*found, c)) {
            return {platform::ConflictAction::Replace, false};
        }
        notes.push_back({c.targetPath, changed(), 0});
        return {platform::ConflictAction::Skip, false};
    }
    platform::MergeAnswer askMerge(const platform::Conflict& c) override {
        notes.push_back({c.targetPath, changed(), 0});
        return {platform::MergeAction::Skip, false};
    }
    platform::PermanentDeleteAnswer askPermanentDelete(const QString& path,
                                                       const QString& reason) override {
        if (questions_) {
            return questions_->askPermanentDelete(path, reason);
        }
        // With nobody to ask, nothing is deleted for good; deleteLine then finds the entry still
        // in place and reports that.
        return {platform::PermanentDeleteAction::Skip, false};
    }
    // A message has no path, so copyGroup charges it to every line of the group that has no reason
    // of its own, and deleteLine to its single line.
    void showMessage(const QString& text) override { notes.push_back({QString(), text, 0}); }
    void showFailures(const std::vector<platform::OperationFailure>&) override {}
    void finished() override {}
    bool english() const override { return texts_.english(); }

private:
    // Looked at on disk: the conflict tells no size of a link or special file, and its time
    // only to the millisecond.
    static bool matches(const EntryFacts& facts, const platform::Conflict& c) {
        if (facts.kind == EntryKind::Folder || c.targetIsFolder) {
            return false;
        }
        struct stat st;
        return ::lstat(platform::Path::fromString(c.targetPath).c_str(), &st) == 0 &&
               stillAsSeen(facts, st);
    }

    const platform::StopToken& stop_;
    platform::Texts texts_;
    platform::RunView& view_;
    std::shared_ptr<platform::OperationUi> questions_;
};

struct SyncRun::Group {
    platform::Path to; // the folder the lines are copied into
    std::vector<std::size_t> lines;
};

SyncRun::SyncRun(SyncPlan plan, bool english, platform::RunView& view,
                 std::shared_ptr<platform::OperationUi> questions)
    : plan_(std::move(plan)), english_(english), view_(view), questions_(std::move(questions)) {}

QString SyncRun::Summary::report(const platform::Texts& texts) const {
    QString text = texts.text("Copied: %1, deleted: %2.").arg(copied).arg(deleted);
    if (stopped) {
        text += QLatin1Char('\n') + texts.text("The synchronisation was stopped.");
    }
    for (const platform::OperationFailure& f : failures) {
        text += QLatin1Char('\n');
        if (!f.path.isEmpty()) {
            text += platform::Path::fromString(f.path).displayText() + QStringLiteral(": ");
        }
        text += f.reason;
    }
    return text;
}

std::unique_ptr<platform::Job> SyncRun::job(std::shared_ptr<SyncRun> run,
                                            std::shared_ptr<platform::RunView> view,
                                            std::shared_ptr<Summary> summary) {
    // comparison() dereferences the plan's pointer, so job needs a plan that has a comparison,
    // though run copes without one. The roots are read here because run is moved into the lambda
    // below.
    const Comparison& comparison = run->plan_.comparison();
    const QStringList roots = {comparison.leftRoot.toString(), comparison.rightRoot.toString()};
    // The lambda holds view without using it: SyncRun took its view by reference, so something
    // must keep the object alive while the job can still run. summary is shared too, and is filled
    // when the job runs.
    return std::make_unique<platform::Job>(
        platform::JobKind::Synchronise, roots, QString(),
        [run = std::move(run), view = std::move(view),
         summary = std::move(summary)](const platform::StopToken& stop) {
            *summary = run->run(stop);
            platform::OperationResult result;
            result.cancelled = summary->stopped;
            result.failures = summary->failures;
            result.aborted = result.cancelled || !result.failures.empty();
            return result;
        });
}

// Counts lines, not files: a folder copied with 100 files adds one. A failure is only passed to
// the view here; entering it in summary.failures is left to the callers.
void SyncRun::lineDone(std::size_t line, const QString& failure, Summary& summary, bool deleted) {
    if (failure.isEmpty()) {
        ++(deleted ? summary.deleted : summary.copied);
    }
    view_.entryDone(int(line), failure);
}

SyncRun::Summary SyncRun::run(const platform::StopToken& stop) {
    Summary summary;
    if (!plan_.hasComparison()) {
        return summary;
    }
    const Comparison& comparison = plan_.comparison();
    EngineUi ui(stop, english_, view_, questions_);
    // Every line weighs its bytes and one more, so empty files and deletes count too.
    for (std::size_t i = 0; i < plan_.size(); ++i) {
        if (plan_.action(i) != Action::Leave) {
            // Files of 100 and 0 bytes to copy make 101 + 1 = 102. copyGroup adds the same weights
            // to gaugeDone_, so the formula must stay the same in both.
            gaugeTotal_ += SyncPlan::bytesOf(comparison.lines[i], plan_.action(i)) + 1;
        }
    }
    ui.gaugeTotal = gaugeTotal_;
    view_.setGauge(0, gaugeTotal_);

    for (const Action action : {Action::CopyToRight, Action::CopyToLeft}) {
        // The lines of one folder go to the engine together, in the order of the tree.
        std::vector<Group> groups;
        QHash<QByteArray, std::size_t> byFolder;
        for (std::size_t i = 0; i < plan_.size(); ++i) {
            if (plan_.action(i) != action) {
                continue;
            }
            const QByteArrayView path = comparison.path(i);
            // The path "a/b/c.txt" gives "a/b". A name at the top has no slash, lastIndexOf
            // returns -1, and max turns that into an empty folder, which stands for the root
            // itself.
            const QByteArray folder =
                path.first(std::max<qsizetype>(0, path.lastIndexOf('/'))).toByteArray();
            const auto found = byFolder.constFind(folder);
            if (found == byFolder.constEnd()) {
                byFolder.insert(folder, groups.size());
                const platform::Path& root =
                    action == Action::CopyToRight ? comparison.rightRoot : comparison.leftRoot;
                groups.push_back({folder.isEmpty() ? root : root.child(folder), {i}});
            } else {
                groups[*found].lines.push_back(i);
            }
        }
        for (const Group& group : groups) {
            if (stop.stopRequested()) {
                summary.stopped = true;
                return summary;
            }
            copyGroup(group, action, ui, summary, stop);
        }
    }
    // Deletes start after all copies. A stop during the copying is seen before the first delete,
    // so none is then begun.
    for (std::size_t i = 0; i < plan_.size(); ++i) {
        const Action action = plan_.action(i);
        if (action != Action::DeleteLeft && action != Action::DeleteRight) {
            continue;
        }
        if (stop.stopRequested()) {
            summary.stopped = true;
            return summary;
        }
        deleteLine(i, action, ui, summary, stop);
    }
    if (stop.stopRequested()) {
        summary.stopped = true;
    }
    return summary;
}

// Copies the lines of one target folder in a single engine operation, then works out from the
// failures and notes what became of each line. Every line ends in one lineDone call, made here or
// in the nested call for that line alone.
void SyncRun::copyGroup(const Group& group, Action action, EngineUi& ui, Summary& summary,
                        const platform::StopToken& stop) {
    const Comparison& comparison = plan_.comparison();
    const bool toRight = action == Action::CopyToRight;
    const auto source = [&](std::size_t line) {
        return toRight ? comparison.leftPath(line) : comparison.rightPath(line);
    };
    const auto target = [&](std::size_t line) {
        return toRight ? comparison.rightPath(line) : comparison.leftPath(line);
    };
    QStringList sources;
    // ui lives through the whole run: facts or notes left from the group before could permit a
    // replacement or a blame that does not belong to this group.
    ui.expected.clear();
    ui.notes.clear();
    QHash<QString, std::size_t> lineOf;
    std::int64_t weight = 0;
    for (const std::size_t line : group.lines) {
        const ComparisonLine& facts = comparison.lines[line];
        const QString from = source(line).toString();
        const QString to = target(line).toString();
        sources << from;
        ui.expected.insert(to, toRight ? facts.right : facts.left);
        // A failure may name the source or the target, so both paths lead to the line.
        lineOf.insert(from, line);
        lineOf.insert(to, line);
        weight += SyncPlan::bytesOf(facts, action) + 1;
    }
    platform::ItemSetResult items = platform::ItemSet::fromPaths(sources);
    if (!items.items) {
        if (group.lines.size() > 1) {
            // One of them is gone: each on its own, so the others still go.
            for (const std::size_t line : group.lines) {
                // A group of one takes the branch below when it fails, so this goes one level
                // deep. The inner calls fill ui.expected and add to the gauge themselves.
                copyGroup({group.to, {line}}, action, ui, summary, stop);
            }
            return;
        }
        summary.failures.push_back({sources.first(), items.error, 0});
        gaugeDone_ += weight;
        lineDone(group.lines.front(), items.error, summary, false);
        return;
    }
    view_.selectEntry(int(group.lines.front()));
    ui.gaugeBase = gaugeDone_;
    platform::FileOperation operation(ui);
    operation.setStopFlag(stop.flag());
    operation.setWholeFiles(true);
    platform::OperationResult result = operation.copy(*items.items, group.to);
    // The engine's bytes lack the extra one per line: two files of 100 bytes come to 200 there,
    // and adding their weight of 202 closes the gap.
    if (!result.cancelled) {
        // Stopped, the gauge stays where the engine's progress left it.
        gaugeDone_ += weight;
        view_.setGauge(gaugeDone_, gaugeTotal_);
    }

    QHash<std::size_t, QString> reasons;
    std::vector<platform::OperationFailure> failures = std::move(result.failures);
    failures.insert(failures.end(), ui.notes.begin(), ui.notes.end());
    if (result.destinationMissing) {
        failures.push_back({group.to.toString(), platform::systemErrorText(ENOENT), ENOENT});
    }
    for (const platform::OperationFailure& f : failures) {
        summary.failures.push_back(f);
        // The line of the item, or of the folder it lies in.
        bool found = false;
        // A failure deep in a copied folder climbs to its line: from to/x/y.txt to to/x, if x is
        // the line. On the target side the climb ends at group.to, since nothing above it belongs
        // to the group.
        for (platform::Path p = platform::Path::fromString(f.path); !p.isEmpty(); p = p.parent()) {
            const auto line = lineOf.constFind(p.toString());
            if (line != lineOf.constEnd()) {
                if (!reasons.contains(*line)) {
                    reasons.insert(*line, f.reason);
                }
                found = true;
                break;
            }
            if (p == group.to) {
                break;
            }
        }
        // Without a path, or with the target folder missing, the failure concerns the group as a
        // whole. One that fits no line otherwise stays in the summary alone.
        if (!found && (result.destinationMissing || f.path.isEmpty())) {
            for (const std::size_t line : group.lines) {
                if (!reasons.contains(line)) {
                    reasons.insert(line, f.reason);
                }
            }
        }
    }
    const platform::Texts texts(english_);
    for (const std::size_t line : group.lines) {
        QString reason = reasons.value(line);
        if (reason.isEmpty() && result.cancelled) {
            // Stopped in this folder: what arrived whole counts.
            struct stat st;
            const EntryFacts& from =
                toRight ? comparison.lines[line].left : comparison.lines[line].right;
            // Whole means the same size and time as the source, so this relies on the copy taking
            // over the source's time. Of five files with three finished, three count as copied. A
            // folder looks the same half filled as full, so it is never counted after a stop.
            const bool arrived = ::lstat(target(line).c_str(), &st) == 0 &&
                                 from.kind != EntryKind::Folder && stillAsSeen(from, st);
            if (!arrived) {
                reason = texts.text("stopped before it was done");
            }
        }
        lineDone(line, reason, summary, false);
    }
    if (result.cancelled) {
        summary.stopped = true;
    }
}

// Removes one entry after checking that it is still the one compared, then looks again, because
// the engine may return without a failure and still have left it there.
void SyncRun::deleteLine(std::size_t line, Action action, EngineUi& ui, Summary& summary,
                         const platform::StopToken& stop) {
    const Comparison& comparison = plan_.comparison();
    const bool left = action == Action::DeleteLeft;
    const platform::Path path = left ? comparison.leftPath(line) : comparison.rightPath(line);
    const EntryFacts& facts = left ? comparison.lines[line].left : comparison.lines[line].right;
    view_.selectEntry(int(line));
    view_.showName(path.displayText());
    ui.gaugeBase = gaugeDone_;
    gaugeDone_ += 1;
    const auto fail = [&](const QString& reason, int error) {
        summary.failures.push_back({path.toString(), reason, error});
        lineDone(line, reason, summary, true);
    };
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        // The aim is reached, so the line counts as deleted though this run did not remove it.
        if (errno == ENOENT) {
            // Gone already.
            lineDone(line, QString(), summary, true);
        } else {
            fail(platform::systemErrorText(errno), errno);
        }
        return;
    }
    if (!stillAsSeen(facts, st)) {
        fail(ui.changed(), 0);
        return;
    }
    platform::ItemSetResult items = platform::ItemSet::fromPaths({path.toString()});
    if (!items.items) {
        fail(items.error, 0);
        return;
    }
    // Notes of earlier operations would otherwise make this line fail.
    ui.notes.clear();
    platform::FileOperation operation(ui);
    operation.setStopFlag(stop.flag());
    const platform::OperationResult result = operation.remove(*items.items);
    view_.setGauge(gaugeDone_, gaugeTotal_);
    if (result.cancelled) {
        summary.stopped = true;
    }
    std::vector<platform::OperationFailure> failures = result.failures;
    failures.insert(failures.end(), ui.notes.begin(), ui.notes.end());
    if (!failures.empty()) {
        summary.failures.insert(summary.failures.end(), failures.begin(), failures.end());
        // The line shows the first reason; the summary keeps them all.
        lineDone(line, failures.front().reason, summary, true);
        return;
    }
    struct stat after;
    if (::lstat(path.c_str(), &after) == 0) {
        // Skipped (no trash, and not to be deleted for good) or stopped.
        fail(platform::Texts(english_).text("left where it is"), 0);
        return;
    }
    lineDone(line, QString(), summary, true);
}

} // namespace compare
