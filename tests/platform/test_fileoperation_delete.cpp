#include "fileoperationfixture.h"

#include <QTemporaryDir>
#include <cstdlib>

using namespace platform;
using namespace fotest;

namespace {

QString homeTrash() {
    return QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME")) + "/Trash";
}

TEST(DeleteTest, MovesItemsToTheHomeTrash) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The shared test main points XDG_DATA_HOME into a temporary folder, on this volume.
    const QString name = QFileInfo(tmp.path()).fileName() + "-doomed.txt";
    writeFile(tmp.path() + '/' + name, "to the trash");
    writeFile(tmp.path() + "/folder-" + name + "/inner.txt", "inner");
    ScriptedOperationUi ui;
    FileOperation op(ui);
    const OperationResult result =
        op.remove(itemsOf({tmp.path() + '/' + name, tmp.path() + "/folder-" + name}));
    EXPECT_FALSE(result.aborted);
    EXPECT_TRUE(ui.permanentDeleteQuestions.isEmpty());
    EXPECT_FALSE(entryExists(tmp.path() + '/' + name));
    EXPECT_FALSE(entryExists(tmp.path() + "/folder-" + name));
    EXPECT_EQ(readFile(homeTrash() + "/files/" + name), "to the trash");
    EXPECT_EQ(readFile(homeTrash() + "/files/folder-" + name + "/inner.txt"), "inner");
    EXPECT_TRUE(readFile(homeTrash() + "/info/" + name + ".trashinfo").contains("Path="));
    EXPECT_EQ(ui.startedKinds, std::vector<OperationKind>{OperationKind::Delete});
    EXPECT_EQ(ui.finishedCount, 1);
}

// Deleting inside a trash never trashes a second time: the question comes first, and the
// item goes for good with its .trashinfo. Deeper items have no .trashinfo of their own.
TEST(DeleteTest, ItemsInTheTrashAreDeletedForGoodWithTheirInfo) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString name = QFileInfo(tmp.path()).fileName() + "-report.txt";
    const QString folder = QFileInfo(tmp.path()).fileName() + "-folder";
    writeFile(tmp.path() + '/' + name, "report");
    writeFile(tmp.path() + '/' + folder + "/inner.txt", "inner");
    writeFile(tmp.path() + '/' + folder + "/kept.txt", "kept");
    ScriptedOperationUi ui;
    ASSERT_FALSE(FileOperation(ui)
                     .remove(itemsOf({tmp.path() + '/' + name, tmp.path() + '/' + folder}))
                     .aborted);
    const QString trashed = homeTrash() + "/files/" + name;
    const QString info = homeTrash() + "/info/" + name + ".trashinfo";
    ASSERT_TRUE(entryExists(trashed));
    ASSERT_TRUE(entryExists(info));
    const auto trashBefore = snapshot(homeTrash());

    // No: nothing changes in the trash.
    ui.permanentDeleteAnswers.push_back({PermanentDeleteAction::Skip, false});
    EXPECT_TRUE(FileOperation(ui).remove(itemsOf({trashed})).aborted);
    EXPECT_EQ(snapshot(homeTrash()), trashBefore);
    ASSERT_EQ(ui.permanentDeleteQuestions.size(), 1);

    ui.permanentDeleteAnswers.push_back({PermanentDeleteAction::Delete, false});
    ui.permanentDeleteAnswers.push_back({PermanentDeleteAction::Delete, false});
    const OperationResult result = FileOperation(ui).remove(
        itemsOf({trashed, homeTrash() + "/files/" + folder + "/inner.txt"}));
    EXPECT_FALSE(result.aborted);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(ui.permanentDeleteQuestions.size(), 3);
    EXPECT_FALSE(entryExists(trashed));
    EXPECT_FALSE(entryExists(info));
    EXPECT_FALSE(entryExists(homeTrash() + "/files/" + folder + "/inner.txt"));
    EXPECT_EQ(readFile(homeTrash() + "/files/" + folder + "/kept.txt"), "kept");
    EXPECT_TRUE(entryExists(homeTrash() + "/info/" + folder + ".trashinfo"));
    // Nothing was trashed into the trash.
    auto expected = trashBefore;
    for (const QString& gone :
         {"files/" + name, "info/" + name + ".trashinfo", "files/" + folder + "/inner.txt"}) {
        EXPECT_EQ(expected.erase(gone), 1u) << gone.toStdString();
    }
    EXPECT_EQ(snapshot(homeTrash()), expected);
}

// A name of 255 bytes cannot have its "<name>.trashinfo": the item cannot go to the
// trash, and the permanent delete is offered instead of a failure.
TEST(DeleteTest, ANameTooLongForTheTrashOffersThePermanentDelete) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString name = QString(255, QLatin1Char('n'));
    writeFile(tmp.path() + '/' + name, "long");
    ScriptedOperationUi ui;
    ui.permanentDeleteAnswers.push_back({PermanentDeleteAction::Delete, false});
    const OperationResult result = FileOperation(ui).remove(itemsOf({tmp.path() + '/' + name}));
    EXPECT_FALSE(result.aborted);
    EXPECT_TRUE(result.failures.empty());
    ASSERT_EQ(ui.permanentDeleteQuestions.size(), 1);
    EXPECT_TRUE(ui.permanentDeleteReasons[0].contains("cannot go to the trash"))
        << ui.permanentDeleteReasons[0].toStdString();
    EXPECT_FALSE(entryExists(tmp.path() + '/' + name));
}

// /dev/shm is a system mount: GIO keeps no trash there, so deleting asks first.
class NoTrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(QStringLiteral("/dev/shm")).isDir()) {
            GTEST_SKIP() << "no /dev/shm";
        }
        dir_ = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tandrel-test-XXXXXX"));
        ASSERT_TRUE(dir_->isValid());
        outside_ = outsideDir_.path() + "/outside.txt";
        writeFile(outside_, "outside");
        writeFile(path("first/inner/deep.txt"), "deep");
        ASSERT_EQ(::symlink(bytes(outsideDir_.path()).constData(),
                            bytes(path("first/link-out")).constData()),
                  0);
        writeFile(path("second.txt"), "second");
    }

    QString path(const QString& rel) const { return dir_->path() + '/' + rel; }

    std::unique_ptr<QTemporaryDir> dir_;
    QTemporaryDir outsideDir_;
    QString outside_;
};

TEST_F(NoTrashTest, AsksBeforeDeletingForGood) {
    struct Case {
        const char* name;
        std::deque<PermanentDeleteAnswer> answers;
        int questions;
        bool firstGone, secondGone, aborted, cancelled;
    };
    const std::vector<Case> cases = {
        {"delete each",
         {{PermanentDeleteAction::Delete, false}, {PermanentDeleteAction::Delete, false}},
         2,
         true,
         true,
         false,
         false},
        {"delete all", {{PermanentDeleteAction::Delete, true}}, 1, true, true, false, false},
        {"skip, then delete",
         {{PermanentDeleteAction::Skip, false}, {PermanentDeleteAction::Delete, false}},
         2,
         false,
         true,
         true,
         false},
        {"cancel", {{PermanentDeleteAction::Cancel, false}}, 1, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("first/inner/deep.txt"), "deep");
        writeFile(path("second.txt"), "second");
        ScriptedOperationUi ui;
        ui.permanentDeleteAnswers = c.answers;
        FileOperation op(ui);
        const OperationResult result = op.remove(itemsOf({path("first"), path("second.txt")}));
        EXPECT_EQ(ui.permanentDeleteQuestions.size(), c.questions);
        EXPECT_EQ(ui.permanentDeleteQuestions.value(0), path("first"));
        EXPECT_EQ(!entryExists(path("first")), c.firstGone);
        EXPECT_EQ(!entryExists(path("second.txt")), c.secondGone);
        EXPECT_EQ(result.aborted, c.aborted);
        EXPECT_EQ(result.cancelled, c.cancelled);
        EXPECT_TRUE(result.failures.empty());
        // The link was removed, never followed.
        EXPECT_EQ(readFile(outside_), "outside");
    }
}

TEST_F(NoTrashTest, UnscriptedQuestionDeletesNothing) {
    ScriptedOperationUi ui;
    FileOperation op(ui);
    const OperationResult result = op.remove(itemsOf({path("second.txt")}));
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(readFile(path("second.txt")), "second");
}

TEST(DeleteFailureTest, ItemThatCannotBeTrashedIsListedWithTheReason) {
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/locked/x.txt", "x");
    Immutable locked(tmp.path() + "/locked");
    if (!locked.ok()) {
        GTEST_SKIP() << "no immutable flag on this file system";
    }
    ScriptedOperationUi ui;
    FileOperation op(ui);
    const OperationResult result = op.remove(itemsOf({tmp.path() + "/locked/x.txt"}));
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].path, tmp.path() + "/locked/x.txt");
    EXPECT_EQ(result.failures[0].reason, "Operation not permitted");
    EXPECT_EQ(ui.failureLists.size(), 1u);
    EXPECT_EQ(readFile(tmp.path() + "/locked/x.txt"), "x");
}

TEST(RenameTest, RenamesAndSettlesNameConflicts) {
    struct Case {
        const char* name;
        const char* from;
        QString to;
        std::deque<ConflictAnswer> answers;
        std::map<QString, QByteArray> expected; // entries of the folder afterwards
        QString reason;                         // of the one failure; empty: none
        std::size_t questions;
    };
    const std::map<QString, QByteArray> untouched = {
        {"a.txt", "file:a"}, {"b.txt", "file:b"}, {"d1", "dir"}, {"d2", "dir"}};
    auto with = [&](std::initializer_list<std::pair<const QString, QByteArray>> changes,
                    std::initializer_list<QString> removed) {
        std::map<QString, QByteArray> out = untouched;
        for (const QString& r : removed) {
            out.erase(r);
        }
        for (const auto& c : changes) {
            out[c.first] = c.second;
        }
        return out;
    };
    const std::vector<Case> cases = {
        {"plain", "a.txt", "c.txt", {}, with({{"c.txt", "file:a"}}, {"a.txt"}), {}, 0},
        {"same name", "a.txt", "a.txt", {}, untouched, {}, 0},
        {"slash", "a.txt", "x/y", {}, untouched, "The name is not valid.", 0},
        {"empty", "a.txt", "", {}, untouched, "The name is not valid.", 0},
        {"dot dot", "a.txt", "..", {}, untouched, "The name is not valid.", 0},
        {"replace",
         "a.txt",
         "b.txt",
         {{ConflictAction::Replace, false}},
         with({{"b.txt", "file:a"}}, {"a.txt"}),
         {},
         1},
        {"keep both",
         "a.txt",
         "b.txt",
         {{ConflictAction::KeepBoth, false}},
         with({{"b (2).txt", "file:a"}}, {"a.txt"}),
         {},
         1},
        {"skip", "a.txt", "b.txt", {{ConflictAction::Skip, false}}, untouched, {}, 1},
        {"folder onto folder",
         "d1",
         "d2",
         {},
         untouched,
         "A folder with this name already exists.",
         0},
        {"file onto folder",
         "a.txt",
         "d1",
         {{ConflictAction::Replace, false}},
         untouched,
         "A folder with this name already exists.",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/a.txt", "a");
        writeFile(tmp.path() + "/b.txt", "b");
        QDir(tmp.path()).mkpath("d1");
        QDir(tmp.path()).mkpath("d2");
        ScriptedOperationUi ui;
        ui.conflictAnswers = c.answers;
        FileOperation op(ui);
        const OperationResult result = op.rename(tmp.path() + '/' + c.from, c.to);
        EXPECT_EQ(snapshot(tmp.path()), c.expected);
        EXPECT_EQ(ui.conflicts.size(), c.questions);
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(result.failures.empty());
        } else {
            ASSERT_EQ(result.failures.size(), 1u);
            EXPECT_EQ(result.failures[0].reason, c.reason);
            EXPECT_EQ(result.failures[0].path, tmp.path() + '/' + c.from);
        }
        if (!ui.conflicts.empty()) {
            EXPECT_EQ(ui.conflicts[0].kind, OperationKind::Rename);
        }
    }
}

} // namespace

namespace {

// For good means no trash at all: nothing is asked, nothing reaches the trash, a folder goes
// with everything in it, and a link goes without what it points to.
TEST(DeleteTest, PermanentDeleteBypassesTheTrash) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString name = QFileInfo(tmp.path()).fileName() + "-gone.txt";
    writeFile(tmp.path() + '/' + name, "gone");
    writeFile(tmp.path() + "/tree/a/b.txt", "b");
    writeFile(tmp.path() + "/target.txt", "kept");
    ASSERT_TRUE(QFile::link(tmp.path() + "/target.txt", tmp.path() + "/link"));
    const auto trashBefore = snapshot(homeTrash());
    ScriptedOperationUi ui;
    const OperationResult result = FileOperation(ui).removePermanently(
        itemsOf({tmp.path() + '/' + name, tmp.path() + "/tree", tmp.path() + "/link"}));
    EXPECT_FALSE(result.aborted);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_TRUE(ui.permanentDeleteQuestions.isEmpty());
    EXPECT_FALSE(entryExists(tmp.path() + '/' + name));
    EXPECT_FALSE(entryExists(tmp.path() + "/tree"));
    EXPECT_FALSE(entryExists(tmp.path() + "/link"));
    EXPECT_EQ(readFile(tmp.path() + "/target.txt"), "kept");
    EXPECT_EQ(snapshot(homeTrash()), trashBefore);
}

} // namespace
