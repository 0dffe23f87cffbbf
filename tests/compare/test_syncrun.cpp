/*
 * Runs synchronisation plans on real files and checks what is on disk afterwards. Each test fills
 * two folders, compares them, builds a SyncPlan from the result and hands it to a SyncRun, which
 * reports to a RecordingView and returns a summary. The index of a line in the comparison ties
 * these together: the view records outcomes under it, so a test looks up a path with lineOf to
 * find its outcome. The comparison has to come before the plan, and changes made in between or
 * later are what the run must notice.
 */
#include "comparefixture.h"

#include "compare/syncrun.h"
#include "platform/fileoperation.h"
#include "platform/fileoperationfixture.h"
#include "platform/texts.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <mutex>

using namespace compare;
using namespace comparetest;

namespace {

// What a run shows, kept for the checks.
class RecordingView : public platform::RunView {
public:
    // Holds only the lines the run reported; a line left alone by the plan gets no entry, so the
    // size of the map is checked as well.
    std::map<int, QString> done; // line -> failure ("" when it went through)
    // Called from within the run, which lets a test ask for a stop at an exact point instead of
    // depending on timing.
    std::function<void(int line)> onDone;
    std::function<void()> onName;
    std::int64_t gauge = 0;
    std::int64_t gaugeMaximum = 0;

    void setGauge(std::int64_t value, std::int64_t maximum) override {
        gauge = value;
        gaugeMaximum = maximum;
    }
    void showName(const QString&) override {
        if (onName) {
            onName();
        }
    }
    void entryDone(int index, const QString& failure) override {
        done[index] = failure;
        if (onDone) {
            onDone(index);
        }
    }
};

QByteArray contentOf(const QByteArray& path) {
    // By bytes: names that are not UTF-8 too.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // The marker keeps a file that cannot be opened apart from an empty one.
    if (fd < 0) {
        return "<missing>";
    }
    QByteArray data;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        data.append(buffer, n);
    }
    ::close(fd);
    return data;
}

// lstat does not follow links, so a link whose target is missing still counts as existing.
bool exists(const QByteArray& path) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// The names of a folder, dot names too.
QStringList namesIn(const QByteArray& folder) {
    // System is needed for links that lead nowhere, such as "keep" in the full disk test, and
    // Hidden for dot names, so that leftovers under such names show up too.
    return QDir(QString::fromUtf8(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class SyncRunTest : public CompareFixture {
protected:
    // Shared, because a plan is built on the comparison while the test goes on using it to look up
    // lines.
    std::shared_ptr<Comparison> compareNow(const CompareRules& rules = {}) {
        auto comparison = std::make_shared<Comparison>(run(rules));
        EXPECT_EQ(comparison->error, 0);
        return comparison;
    }
    std::size_t lineOf(const Comparison& comparison, const char* path) {
        for (std::size_t i = 0; i < comparison.lines.size(); ++i) {
            if (comparison.path(i) == QByteArrayView(path)) {
                return i;
            }
        }
        // ADD_FAILURE records the failure but does not leave the function, so an index must still
        // be returned.
        ADD_FAILURE() << path << " is no line";
        return 0;
    }
    SyncRun::Summary synchronise(const SyncPlan& plan, RecordingView& view,
                                 const platform::StopToken& stop = platform::StopToken()) {
        SyncRun run(plan, true, view);
        return run.run(stop);
    }
    // Leaves out equal lines, so an empty map would mean that both sides match.
    static std::map<QByteArray, Status> differences(const Comparison& comparison) {
        std::map<QByteArray, Status> out;
        for (const auto& [path, status] : statuses(comparison)) {
            if (status != Status::Equal) {
                out[path] = status;
            }
        }
        return out;
    }
};

TEST_F(SyncRunTest, SymmetricRunLeavesOnlyWhatItCannotDecide) {
    both("same.txt", "same");
    file('L', "newer-left.txt", "new", Base + 60);
    file('R', "newer-left.txt", "old", Base);
    file('L', "newer-right.txt", "old", Base);
    file('R', "newer-right.txt", "new on the right", Base + 60);
    file('L', "size.txt", "short", Base);
    file('R', "size.txt", "longer", Base);
    file('L', "only-left.txt", "l");
    file('R', "sub/only-right.txt", "r");
    file('L', "sub/deeper/new.txt", "n", Base + 7);
    // A file on the left faces a folder on the right: neither may replace the other, so this line
    // stays undecided, as does size.txt with its equal dates.
    file('L', "kinds", "a file");
    file('R', "kinds/inside.txt", "x");
    link('L', "link", "same.txt");
    fifo('R', "pipe");
    file('L', "latin-\xe9.txt", "e");

    const auto comparison = compareNow();
    RecordingView view;
    const SyncRun::Summary summary = synchronise(SyncPlan(comparison, {}), view);
    EXPECT_TRUE(summary.failures.empty());
    EXPECT_FALSE(summary.stopped);
    // To the right go newer-left.txt, only-left.txt, sub/deeper, link and the latin name; to the
    // left go newer-right.txt, sub/only-right.txt and pipe. The folder sub exists on both sides,
    // so what it holds is decided line by line.
    EXPECT_EQ(summary.copied, 8);
    EXPECT_EQ(summary.deleted, 0);
    EXPECT_EQ(view.done.size(), 8u);
    EXPECT_EQ(view.gauge, view.gaugeMaximum);

    EXPECT_EQ(contentOf(at('R', "newer-left.txt")), "new");
    EXPECT_EQ(contentOf(at('L', "newer-right.txt")), "new on the right");
    EXPECT_EQ(contentOf(at('L', "sub/only-right.txt")), "r");
    EXPECT_EQ(contentOf(at('R', "sub/deeper/new.txt")), "n");
    EXPECT_EQ(contentOf(at('R', "latin-\xe9.txt")), "e");
    // Undecided lines are as they were.
    EXPECT_EQ(contentOf(at('L', "size.txt")), "short");
    EXPECT_EQ(contentOf(at('R', "size.txt")), "longer");
    // Compared again, only they differ: times came along with the copies, links stayed links.
    EXPECT_EQ(differences(*compareNow()),
              (std::map<QByteArray, Status>{{"kinds", Status::KindsDiffer},
                                            {"size.txt", Status::Differs}}));
    // readlink writes no terminating zero: the zeroed buffer and the length one short of its size
    // provide it.
    char target[64] = {};
    ASSERT_GT(::readlink(at('R', "link").constData(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "same.txt");
    struct stat st;
    ASSERT_EQ(::lstat(at('L', "pipe").constData(), &st), 0);
    // The pipe must arrive as a pipe. Opening it to read its contents would block for want of a
    // writer.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SyncRunTest, AnOlderLinkOrNonUtf8NameOnTheTargetIsReplacedByTheNewerOne) {
    link('L', "link", "new target", Base + 60);
    link('R', "link", "old target", Base);
    // A name that is not UTF-8 is found again by the check before it is replaced.
    file('L', "caf\xe9.txt", "newer", Base + 60);
    file('R', "caf\xe9.txt", "older", Base);
    const auto comparison = compareNow();
    ASSERT_EQ(comparison->lines[lineOf(*comparison, "link")].status, Status::LeftNewer);
    RecordingView view;
    const SyncRun::Summary summary = synchronise(SyncPlan(comparison, {}), view);
    EXPECT_TRUE(summary.failures.empty()) << summary.report(platform::Texts(true)).toStdString();
    // The link text itself is compared, as neither target exists as a file.
    char target[64] = {};
    ASSERT_GT(::readlink(at('R', "link").constData(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "new target");
    EXPECT_EQ(view.done[int(lineOf(*comparison, "link"))], QString());
    EXPECT_EQ(contentOf(at('R', "caf\xe9.txt")), "newer");
}

TEST_F(SyncRunTest, OneWayWithDeletingMakesTheTargetLikeTheSourceAndTrashesTheRest) {
    file('L', "keep.txt", "source", Base + 10);
    file('R', "keep.txt", "target", Base);
    file('R', "extra.txt", "extra");
    file('R', "extra-folder/x.txt", "x");
    // Newer on the target: even a one-way run with deleting keeps this file, so it counts neither
    // as copied nor as deleted.
    file('R', "newer-on-target.txt", "mine", Base + 100);
    file('L', "newer-on-target.txt", "theirs", Base);

    const auto comparison = compareNow();
    RecordingView view;
    const SyncRun::Summary summary =
        synchronise(SyncPlan(comparison, {SyncMode::LeftToRight, true}), view);
    EXPECT_TRUE(summary.failures.empty()) << summary.report(platform::Texts(true)).toStdString();
    EXPECT_EQ(summary.copied, 1);
    // extra.txt and extra-folder: a folder found only on the target is one line and counts once,
    // with all it holds.
    EXPECT_EQ(summary.deleted, 2);
    EXPECT_EQ(contentOf(at('R', "keep.txt")), "source");
    EXPECT_FALSE(exists(at('R', "extra.txt")));
    EXPECT_FALSE(exists(at('R', "extra-folder")));
    EXPECT_EQ(contentOf(at('R', "newer-on-target.txt")), "mine");
    // Deleted means to the trash: nothing is lost.
    const QByteArray trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toUtf8() +
        "/Trash/files";
    EXPECT_TRUE(namesIn(trash).contains("extra.txt")) << namesIn(trash).join(' ').toStdString();
    EXPECT_TRUE(namesIn(trash).contains("extra-folder"));
}

TEST_F(SyncRunTest, WhatChangedAfterTheComparisonIsLeftAlone) {
    file('L', "newer.txt", "new", Base + 60);
    file('R', "newer.txt", "old", Base);
    file('L', "new.txt", "from the left");
    file('L', "new-folder/a.txt", "a");
    file('R', "doomed.txt", "d");
    file('L', "plain.txt", "plain");
    const auto comparison = compareNow();
    // The plan is fixed here, from the state before the edits below, so only the run's own check
    // against the disk can find them.
    SyncPlan plan(comparison, {SyncMode::LeftToRight, true});

    // Meanwhile another program works in the target.
    file('R', "newer.txt", "edited meanwhile", Base + 500);
    // Absent on the right when compared. A copy that only checked the source would overwrite it.
    file('R', "new.txt", "made meanwhile");
    // new-folder was one line, only on the left. Now that the target has a folder of that name,
    // the whole line is refused and reported under the folder, not under a.txt.
    file('R', "new-folder/a.txt", "made meanwhile");
    // Planned for deletion, but its date and size are no longer those that were compared.
    file('R', "doomed.txt", "edited meanwhile", Base + 500);

    RecordingView view;
    const SyncRun::Summary summary = synchronise(plan, view);
    EXPECT_EQ(contentOf(at('R', "newer.txt")), "edited meanwhile");
    EXPECT_EQ(contentOf(at('R', "new.txt")), "made meanwhile");
    EXPECT_EQ(contentOf(at('R', "new-folder/a.txt")), "made meanwhile");
    EXPECT_EQ(contentOf(at('R', "doomed.txt")), "edited meanwhile");
    EXPECT_EQ(contentOf(at('R', "plain.txt")), "plain");
    EXPECT_EQ(summary.copied, 1);
    EXPECT_EQ(summary.deleted, 0);
    const QString changed = "changed after the comparison; left as it is";
    for (const char* path : {"newer.txt", "new.txt", "new-folder", "doomed.txt"}) {
        EXPECT_EQ(view.done[int(lineOf(*comparison, path))], changed) << path;
    }
    EXPECT_EQ(view.done[int(lineOf(*comparison, "plain.txt"))], QString());
    // The four refused lines count as failures, yet they do not end the run: plain.txt is still
    // copied.
    EXPECT_EQ(summary.failures.size(), 4u);
}

TEST_F(SyncRunTest, AStopEndsTheRunBetweenTwoItems) {
    file('L', "first/a.txt", "a");
    file('L', "second/b.txt", "b");
    // With both folders already on the right, a.txt and b.txt are lines of their own, which gives
    // the run a gap between two items to stop in.
    folder('R', "first");
    folder('R', "second");
    const auto comparison = compareNow();
    RecordingView view;
    platform::StopToken stop;
    // Asked for while the first finished line is being reported, so the second must not start.
    view.onDone = [&](int) { stop.requestStop(); };
    const SyncRun::Summary summary = synchronise(SyncPlan(comparison, {}), view, stop);
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.copied, 1);
    EXPECT_EQ(contentOf(at('R', "first/a.txt")), "a");
    EXPECT_TRUE(namesIn(at('R', "second")).isEmpty());
    EXPECT_EQ(view.done.size(), 1u);
}

TEST_F(SyncRunTest, AStopInsideAFolderLeavesTheGaugeWhereItCame) {
    // The folder is missing on the right, so both files belong to a single line and the stop falls
    // inside it.
    file('L', "folder/c.txt", "c");
    file('L', "folder/d.txt", "d");
    RecordingView view;
    platform::StopToken stop;
    // Comes with the first name shown, before the line is complete; hence nothing counts as
    // copied.
    view.onName = [&] { stop.requestStop(); };
    const SyncRun::Summary summary = synchronise(SyncPlan(compareNow(), {}), view, stop);
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.copied, 0);
    // A stopped run must not fill the gauge to its end as a finished one does.
    EXPECT_LT(view.gauge, view.gaugeMaximum);
}

TEST_F(SyncRunTest, AFullDiskLeavesNoPartOfAFile) {
    fotest::Tmpfs small("1m");
    if (!small.mounted()) {
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    }
    // 3 << 20 is 3145728 bytes, three times what the 1 MiB mount can hold, while the other two
    // files fit easily.
    file('L', "big.bin", fotest::patterned(3 << 20));
    file('L', "small.txt", "fits");
    const QByteArray target = small.path().toUtf8();
    file('L', "old.txt", "new contents", Base + 60);
    // Exists only on the target and leads nowhere. As the plan below does not delete, it must
    // still be there at the end.
    ASSERT_EQ(::symlink("unused", (target + "/keep").constData()), 0);
    {
        const int fd = ::open((target + "/old.txt").constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_EQ(::write(fd, "old", 3), 3);
        ::close(fd);
        // Set after the writing, which would otherwise move the date to now and make the target
        // the newer side.
        setTime(target + "/old.txt", Base);
    }
    // Compared directly, because the target is the small mount and not the right folder of the
    // fixture.
    auto comparison = std::make_shared<Comparison>(FolderComparison::run(
        leftRoot(), platform::Path::fromBytes(target), CompareRules(), platform::StopToken()));
    RecordingView view;
    const SyncRun::Summary summary =
        synchronise(SyncPlan(comparison, {SyncMode::LeftToRight, false}), view);
    // Only big.bin fails; the lines that fit go through in spite of it.
    ASSERT_EQ(summary.failures.size(), 1u);
    EXPECT_EQ(summary.failures[0].error, ENOSPC);
    EXPECT_EQ(view.done[int(lineOf(*comparison, "big.bin"))], "No space left on device");
    EXPECT_EQ(contentOf(target + "/small.txt"), "fits");
    EXPECT_EQ(contentOf(target + "/old.txt"), "new contents");
    // The listing includes hidden names, so a partial or temporary file left by the failed copy
    // would show up here. Sorting makes the check independent of the listing order.
    QStringList names = namesIn(target);
    names.sort();
    EXPECT_EQ(names, (QStringList{"keep", "old.txt", "small.txt"}));
}

} // namespace
