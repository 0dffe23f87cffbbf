// The synchronise window offscreen: it compares at its first show, lists the differences with
// their actions, takes an action from the keyboard, asks with the preview and runs; a drive
// that does not answer holds up neither the window nor its Stop.
#include "comparefixture.h"

#include "compare/synclistmodel.h"
#include "compare/ui/syncform.h"
#include "platform/deadline.h"
#include "platform/deadlinecall.h"
#include "platform/joblist.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"
#include "support/slowmount.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace compare;
using namespace comparetest;

namespace {

class SyncFormTest : public CompareFixture {
protected:
    // The texts of one column, row by row.
    static QStringList column(const SyncForm& window, int column) {
        QStringList out;
        const SyncListModel& model = window.model();
        for (int row = 0; row < model.rowCount(); ++row) {
            out << model.index(row, column).data().toString();
        }
        return out;
    }
    static void waitIdle(const SyncForm& window) {
        ASSERT_TRUE(waitUntil([&] { return !window.busy(); }));
    }

    platform::ScriptedDialogs dialogs;
    platform::JobList jobs;
};

TEST_F(SyncFormTest, ComparesAtOnceThenRunsThePlanOnScreen) {
    file('L', "a-newer.txt", "new", Base + 60);
    file('R', "a-newer.txt", "old", Base);
    file('L', "b-only-left.txt", "left");
    file('R', "c-only-right.txt", "right");
    both("d-same.txt", "same");
    SyncForm window(QString::fromUtf8(left_), QString::fromUtf8(right_), dialogs, jobs);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(waitUntil([&] { return window.model().rowCount() > 0 && !window.busy(); }));
    EXPECT_EQ(column(window, SyncListModel::Name),
              (QStringList{"a-newer.txt", "b-only-left.txt", "c-only-right.txt"}));
    EXPECT_EQ(column(window, SyncListModel::Direction),
              (QStringList{"copy →", "copy →", "← copy"}));
    EXPECT_EQ(column(window, SyncListModel::State),
              (QStringList{"newer on the left", "only on the left", "only on the right"}));
    EXPECT_EQ(window.summaryLabel()->text(),
              "Copy to the right: 2 (7 bytes), to the left: 1 (5 bytes); delete on the left: 0, "
              "on the right: 0; left as they are: 0.");
    window.filterBox()->setCurrentIndex(int(SyncListModel::Filter::Everything));
    EXPECT_EQ(window.model().rowCount(), 4);
    window.filterBox()->setCurrentIndex(int(SyncListModel::Filter::Differences));

    // The second line is left alone, from the keyboard.
    window.list()->setFocus();
    ASSERT_EQ(window.list()->currentIndex().row(), 0);
    QTest::keyClick(window.list(), Qt::Key_Down);
    QTest::keyClick(window.list(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(column(window, SyncListModel::Direction), (QStringList{"copy →", "leave", "← copy"}));
    // A copy to the right does not fit a line that is only on the right.
    QTest::keyClick(window.list(), Qt::Key_Down);
    QTest::keyClick(window.list(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(column(window, SyncListModel::Direction), (QStringList{"copy →", "leave", "← copy"}));
    // The preview of the run: the lines it will do something with.
    window.filterBox()->setCurrentIndex(int(SyncListModel::Filter::Planned));
    EXPECT_EQ(column(window, SyncListModel::Name),
              (QStringList{"a-newer.txt", "c-only-right.txt"}));
    window.modeBox()->setCurrentIndex(int(SyncMode::LeftToRight));
    EXPECT_EQ(column(window, SyncListModel::Name), (QStringList{"a-newer.txt", "b-only-left.txt"}));
    window.modeBox()->setCurrentIndex(int(SyncMode::Symmetric));
    window.list()->setFocus();
    QTest::keyClick(window.list(), Qt::Key_Down);
    QTest::keyClick(window.list(), Qt::Key_Backspace, Qt::ControlModifier);
    window.filterBox()->setCurrentIndex(int(SyncListModel::Filter::Differences));
    EXPECT_EQ(column(window, SyncListModel::Direction), (QStringList{"copy →", "leave", "← copy"}));

    dialogs.messageAnswers = {platform::Yes, platform::Ok};
    QTest::mouseClick(window.synchroniseButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialogs.calls.size() >= 2 && !window.busy(); }));
    ASSERT_GE(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].text,
              "Synchronise these folders?\n" + QString::fromUtf8(left_) + "\n" +
                  QString::fromUtf8(right_) +
                  "\n\nCopy to the right: 1 (3 bytes), to the left: 1 (5 bytes); delete on the "
                  "left: 0, on the right: 0; left as they are: 1.");
    EXPECT_EQ(dialogs.calls[1].text, "Copied: 2, deleted: 0.");
    QFile copied(QString::fromUtf8(at('R', "a-newer.txt")));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "new");
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(at('L', "c-only-right.txt"))));
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(at('R', "b-only-left.txt"))));
    // Compared again after the run: what is left.
    waitIdle(window);
    EXPECT_EQ(column(window, SyncListModel::Name), QStringList{"b-only-left.txt"});
}

TEST_F(SyncFormTest, FoldersThatCannotBeSynchronisedAreRefusedWithAReason) {
    struct Case {
        QString left;
        QString right;
        const char* message;
    };
    const QString l = QString::fromUtf8(left_);
    const std::vector<Case> cases = {
        {l, l, "The two folders are one, or one holds the other: there is nothing to synchronise."},
        {l, l + "/inner",
         "The two folders are one, or one holds the other: there is nothing to "
         "synchronise."},
        {"relative/path", l, "Give the full paths of the two folders."},
        {l, l + "-missing", "%1 cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        dialogs.calls.clear();
        SyncForm window(c.left, c.right, dialogs, jobs);
        window.compareFolders();
        waitIdle(window);
        ASSERT_EQ(dialogs.calls.size(), 1u) << c.message;
        EXPECT_EQ(dialogs.calls[0].text, QString::fromUtf8(c.message).arg(c.right)) << c.message;
        EXPECT_FALSE(window.synchroniseButton()->isEnabled());
    }
}

TEST_F(SyncFormTest, ADriveThatDoesNotAnswerHoldsUpNeitherTheWindowNorStop) {
    SlowMount mount;
    if (!mount.whyNot().isEmpty()) {
        GTEST_SKIP() << "no FUSE mount for this test: " << mount.whyNot().toStdString();
    }
    // The mount's file.txt has five bytes: compared by content, it is read.
    file('L', "file.txt", "12345");
    SyncForm window(QString::fromUtf8(left_), mount.mountPoint(), dialogs, jobs);
    window.contentBox()->setChecked(true);
    mount.forgetCalls();

    // Not answering at all: the drive is asked with a deadline and the window says so.
    mount.setDelay(3000);
    window.compareFolders();
    ASSERT_TRUE(waitUntil([&] { return !dialogs.calls.empty(); }, 20000));
    EXPECT_TRUE(
        dialogs.calls[0].text.startsWith("The drive does not answer: " + mount.mountPoint()));
    EXPECT_FALSE(window.busy());
    mount.setDelay(0);
    // The call that missed its deadline comes back in the end.
    ASSERT_TRUE(waitUntil(
        [&] { return !platform::isStuck(platform::DeadlineCall::driveOf(mount.mountPoint())); },
        20000));

    // Answering, then stuck in the middle: Stop gives the comparison up at once.
    dialogs.calls.clear();
    mount.setReadDelay(30000);
    window.compareFolders();
    ASSERT_TRUE(waitUntil([&] { return window.comparing(); }));
    QTest::qWait(200);
    EXPECT_TRUE(window.comparing());
    QTest::mouseClick(window.stopButton(), Qt::LeftButton);
    EXPECT_FALSE(window.busy());
    EXPECT_EQ(window.summaryLabel()->text(), "The comparison was stopped.");
    EXPECT_TRUE(window.compareButton()->isEnabled());
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(mount.mainThreadCalls(), QStringList());
    mount.setReadDelay(0);
}

} // namespace
