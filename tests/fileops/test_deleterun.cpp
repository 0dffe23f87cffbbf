// The results archive window's Delete without the window: the question, the order, what
// leaves the list, and what stays.
#include "fileops/deleterun.h"

#include "support/filetrees.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Stands in for the window: it gives the same preset answer to every question and keeps what was
// reported. removed holds the entries that left the list, done those whose turn is over, so an
// entry that fails shows up in done alone.
class RecordingView : public platform::RunView {
public:
    platform::Button ask(const QString& text, platform::MessageIcon,
                         platform::Buttons buttons) override {
        questions.append(text);
        EXPECT_EQ(buttons, platform::Yes | platform::No | platform::Cancel);
        return answer;
    }
    void entryRemoved(int index) override { removed.push_back(index); }
    void entryDone(int index, const QString&) override { done.push_back(index); }

    platform::Button answer = platform::Yes;
    QStringList questions;
    std::vector<int> removed;
    std::vector<int> done;
};

void writeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

TEST(DeleteRun, TheQuestionListsUpToFiveEntries) {
    EXPECT_EQ(DeleteRun::question({"/a", "/b", "/c"}),
              QString::fromUtf8("Are you sure delete?\r\r/a\r\n/b\r\n/c\r\n\r\t ∑ 3 File(s)"));
    EXPECT_EQ(DeleteRun::question({"/a"}),
              QString::fromUtf8("Are you sure delete?\r\r/a\r\n\r\t ∑ 1 File"));
    // With eight entries the first five are listed, each ended by a bare carriage return instead
    // of CRLF, and the count still says 8.
    EXPECT_EQ(DeleteRun::question({"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}),
              QString::fromUtf8("Are you sure delete?\r\r/1\r/2\r/3\r/4\r/5\r\r\t ∑ 8 File(s)"));
}

// For good (nothing reaches the trash), last entry first; an entry that stays is named with
// the system's reason and keeps its place in the list, an entry gone already leaves it.
TEST(DeleteRun, DeletesForGoodLastFirstAndKeepsWhatStays) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList paths = {
        dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("stays.txt")),
        dir.filePath(QStringLiteral("folder")), dir.filePath(QStringLiteral("gone-already"))};
    writeFile(paths[0]);
    writeFile(paths[1]);
    writeFile(paths[2] + "/deep/file.txt");
    RecordingView view;
    DeleteRun run(paths, true, view);
    ASSERT_TRUE(run.confirm());
    DeleteRun::Summary summary;
    bool immutable = false;
    {
        // The inner scope keeps the lock object alive just during the run. Whether the flag can be
        // set depends on the system and the user's rights, so the outcome is kept for the checks
        // below.
        const filetrees::Immutable locked(paths[1]);
        immutable = locked.ok();
        summary = run.run(platform::StopToken());
    }
    EXPECT_EQ(view.questions, QStringList{DeleteRun::question(paths)});
    // Indexes count down from the last, so removing an entry does not shift those still to come.
    EXPECT_THAT(view.done, ElementsAre(3, 2, 1, 0));
    EXPECT_FALSE(QFileInfo::exists(paths[0]));
    EXPECT_FALSE(QFileInfo::exists(paths[2]));
    // Without the flag stays.txt is deleted like the others, so all four leave the list and the
    // failure checks are skipped.
    if (!immutable) {
        EXPECT_THAT(view.removed, ElementsAre(3, 2, 1, 0));
        GTEST_SKIP() << "no immutable flag here: the failing entry is not tried";
    }
    // Index 1 is missing because stays.txt remains. Index 3, gone before the run, is still
    // reported and counted, which brings deleted to 3.
    EXPECT_THAT(view.removed, ElementsAre(3, 2, 0));
    EXPECT_TRUE(QFileInfo::exists(paths[1]));
    ASSERT_EQ(summary.failures.size(), 1u);
    EXPECT_EQ(summary.failures[0].path, paths[1]);
    EXPECT_EQ(summary.report(), paths[1] + QStringLiteral(": ") + summary.failures[0].reason);
    EXPECT_EQ(summary.deleted, 3);
}

TEST(DeleteRun, NoDeletesNothing) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.txt"));
    writeFile(file);
    for (const platform::Button answer : {platform::No, platform::Cancel}) {
        RecordingView view;
        view.answer = answer;
        DeleteRun run({file}, true, view);
        EXPECT_FALSE(run.confirm());
        // run() is called in spite of the refusal: without a yes it must delete nothing. One file
        // serves both answers, since it has to survive the first.
        EXPECT_EQ(run.run(platform::StopToken()).deleted, 0);
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_TRUE(view.removed.empty());
    }
}

} // namespace
