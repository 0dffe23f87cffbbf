// The trash as a place to work in. Restoring: items go back under their original names, the
// folders on the way are made again, conflicts are asked as a move's, and whatever does not go
// back stays in the trash with its record. Emptying: everything of the given trash folders
// goes for good with its records; what cannot be deleted stays with its record.
#include "fileoperationfixture.h"

#include "platform/trashlisting.h"

#include <QTemporaryDir>
#include <cstdlib>

using namespace platform;
using namespace fotest;

namespace {

QString homeTrash() {
    return QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME")) + "/Trash";
}

std::vector<Path> pathsOf(const QStringList& texts) {
    std::vector<Path> paths;
    for (const QString& text : texts) {
        paths.push_back(Path::fromString(text));
    }
    return paths;
}

// A folder of its own for each test, whose items go to the home trash through the engine and
// are found there by their original paths.
class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path();
    }

    // Moves the items to the trash and returns where each of them lies there now.
    QStringList trash(const QStringList& paths) {
        ScriptedOperationUi ui;
        EXPECT_FALSE(FileOperation(ui).remove(itemsOf(paths)).aborted);
        QStringList trashed;
        for (const QString& path : paths) {
            for (const TrashedItem& item : TrashListing::list(homeTrash(), QString())) {
                if (item.originalPath == path) {
                    trashed << item.path;
                }
            }
        }
        EXPECT_EQ(trashed.size(), paths.size());
        return trashed;
    }

    static QString infoOf(const QString& trashed) {
        return homeTrash() + "/info/" + QFileInfo(trashed).fileName() + ".trashinfo";
    }

    QTemporaryDir tmp_;
    QString root_;
};

TEST_F(TrashTest, ItemsGoBackWhereTheyWereAndLeaveNoRecord) {
    writeFile(root_ + "/report.txt", "report");
    writeFile(root_ + "/docs/letters/inner.txt", "inner");
    writeFile(root_ + "/docs/letters/deeper/x.txt", "x");
    const QStringList trashed = trash({root_ + "/report.txt", root_ + "/docs/letters"});
    // The folder the second one came from went away after it: it is made again.
    ASSERT_TRUE(QDir(root_ + "/docs").removeRecursively());

    ScriptedOperationUi ui;
    const OperationResult result = FileOperation(ui).restoreFromTrash(pathsOf(trashed));
    EXPECT_FALSE(result.aborted);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(readFile(root_ + "/report.txt"), "report");
    EXPECT_EQ(readFile(root_ + "/docs/letters/inner.txt"), "inner");
    EXPECT_EQ(readFile(root_ + "/docs/letters/deeper/x.txt"), "x");
    for (const QString& item : trashed) {
        EXPECT_FALSE(entryExists(item)) << item.toStdString();
        EXPECT_FALSE(entryExists(infoOf(item))) << item.toStdString();
    }
    EXPECT_EQ(ui.startedKinds, std::vector<OperationKind>{OperationKind::Restore});
    EXPECT_TRUE(ui.conflicts.empty());
}

// A name that is taken again where the item came from: the question of a move, answered
// Skip (the item stays in the trash with its record), Keep both or Replace.
TEST_F(TrashTest, ATakenNameIsAskedAndSkipKeepsTheItemInTheTrash) {
    struct Row {
        ConflictAction answer;
        QByteArray restoredAs; // content at the original path afterwards
        QString second;        // a name that holds the restored item besides it, if any
        bool leftInTrash;
    };
    const Row rows[] = {
        {ConflictAction::Skip, "newer", QString(), true},
        {ConflictAction::KeepBoth, "newer", "notes (2).txt", false},
        {ConflictAction::Replace, "older", QString(), false},
    };
    for (const Row& row : rows) {
        QDir(root_).removeRecursively();
        QDir().mkpath(root_);
        writeFile(root_ + "/notes.txt", "older");
        const QStringList trashed = trash({root_ + "/notes.txt"});
        writeFile(root_ + "/notes.txt", "newer");

        ScriptedOperationUi ui;
        ui.conflictAnswers.push_back({row.answer, false});
        const OperationResult result = FileOperation(ui).restoreFromTrash(pathsOf(trashed));
        ASSERT_EQ(ui.conflicts.size(), 1u);
        EXPECT_EQ(ui.conflicts[0].kind, OperationKind::Restore);
        EXPECT_EQ(ui.conflicts[0].targetPath, root_ + "/notes.txt");
        EXPECT_EQ(readFile(root_ + "/notes.txt"), row.restoredAs);
        if (!row.second.isEmpty()) {
            EXPECT_EQ(readFile(root_ + '/' + row.second), "older");
        }
        EXPECT_EQ(entryExists(trashed[0]), row.leftInTrash);
        EXPECT_EQ(entryExists(infoOf(trashed[0])), row.leftInTrash);
        EXPECT_EQ(result.aborted, row.leftInTrash);
        if (row.leftInTrash) {
            // Out of the trash for good, so the next row starts empty.
            ScriptedOperationUi cleanup;
            (void)FileOperation(cleanup).removePermanently(itemsOf(trashed));
        }
    }
}

// An item whose record is gone, or says nothing usable, cannot go anywhere: it is listed as
// failed, stays in the trash, and the others are restored.
TEST_F(TrashTest, AnItemWithoutAnOriginStaysAndTheRestGoBack) {
    writeFile(root_ + "/kept.txt", "kept");
    writeFile(root_ + "/lost.txt", "lost");
    const QStringList trashed = trash({root_ + "/lost.txt", root_ + "/kept.txt"});
    ASSERT_TRUE(QFile::remove(infoOf(trashed[0])));

    ScriptedOperationUi ui;
    const OperationResult result = FileOperation(ui).restoreFromTrash(pathsOf(trashed));
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(failedPaths(result), QStringList{trashed[0]});
    ASSERT_EQ(ui.failureLists.size(), 1u);
    EXPECT_EQ(ui.failureLists[0][0].reason,
              "The trash does not say where this item was deleted from.");
    EXPECT_EQ(readFile(trashed[0]), "lost");
    EXPECT_FALSE(entryExists(root_ + "/lost.txt"));
    EXPECT_EQ(readFile(root_ + "/kept.txt"), "kept");
    EXPECT_FALSE(entryExists(trashed[1]));
    ScriptedOperationUi cleanup;
    (void)FileOperation(cleanup).removePermanently(itemsOf({trashed[0]}));
}

// From the trash of one volume to a folder of another: the item is copied, checked and only
// then removed from the trash. A copy that fails leaves the item and its record in the trash
// and nothing half-written where it was going.
TEST_F(TrashTest, AcrossVolumesAFailedCopyLosesNothing) {
    Tmpfs other;
    if (!other.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    const QString target = other.path() + "/docs/big.bin";
    const QByteArray data = patterned(3 << 20);
    const QString trashFolder = homeTrash();
    const QString name = QFileInfo(root_).fileName() + "-big.bin";
    writeFile(trashFolder + "/files/" + name, data);
    writeFile(trashFolder + "/info/" + name + ".trashinfo",
              "[Trash Info]\nPath=" + QFile::encodeName(target) +
                  "\nDeletionDate=2024-01-02T03:04:05\n");
    const QString trashed = trashFolder + "/files/" + name;

    {
        ScriptedOperationUi ui;
        FileOperation operation(ui);
        operation.setFaultHook(
            [](IoStep step, const QString&) { return step == IoStep::CopyChunk ? ENOSPC : 0; });
        const OperationResult result = operation.restoreFromTrash(pathsOf({trashed}));
        EXPECT_TRUE(result.aborted);
        EXPECT_EQ(readFile(trashed), data);
        EXPECT_TRUE(entryExists(infoOf(trashed)));
        EXPECT_FALSE(entryExists(target));
    }
    ScriptedOperationUi ui;
    const OperationResult result = FileOperation(ui).restoreFromTrash(pathsOf({trashed}));
    EXPECT_FALSE(result.aborted);
    EXPECT_EQ(readFile(target), data);
    EXPECT_FALSE(entryExists(trashed));
    EXPECT_FALSE(entryExists(infoOf(trashed)));
}

// Emptying takes every item of every trash folder it is given, the records with them and the
// records that had lost their items; a trash folder it is not given is left alone. An item that
// cannot be deleted stays, with its record, and is listed.
TEST_F(TrashTest, EmptyingDeletesEveryItemWithItsRecord) {
    writeFile(root_ + "/a.txt", "a");
    writeFile(root_ + "/folder/inner.txt", "inner");
    writeFile(root_ + "/stuck.txt", "stuck");
    const QStringList trashed = trash({root_ + "/a.txt", root_ + "/folder", root_ + "/stuck.txt"});
    const QString volumeTrash = root_ + "/volume/.Trash-4321";
    writeFile(volumeTrash + "/files/photo.jpg", "photo");
    writeFile(volumeTrash + "/info/photo.jpg.trashinfo", "[Trash Info]\nPath=photo.jpg\n");
    writeFile(volumeTrash + "/info/orphan.txt.trashinfo", "[Trash Info]\nPath=orphan.txt\n");
    const QString untouched = root_ + "/other/.Trash-4321";
    writeFile(untouched + "/files/kept.txt", "kept");
    writeFile(untouched + "/info/kept.txt.trashinfo", "[Trash Info]\nPath=kept.txt\n");
    Immutable stuck(trashed[2]);

    ScriptedOperationUi ui;
    const OperationResult result =
        FileOperation(ui).emptyTrash(pathsOf({homeTrash(), volumeTrash}));
    EXPECT_EQ(ui.startedKinds, std::vector<OperationKind>{OperationKind::Delete});
    for (const QString& item : {trashed[0], trashed[1]}) {
        EXPECT_FALSE(entryExists(item)) << item.toStdString();
        EXPECT_FALSE(entryExists(infoOf(item))) << item.toStdString();
    }
    EXPECT_FALSE(entryExists(volumeTrash + "/files/photo.jpg"));
    EXPECT_FALSE(entryExists(volumeTrash + "/info/photo.jpg.trashinfo"));
    EXPECT_FALSE(entryExists(volumeTrash + "/info/orphan.txt.trashinfo"));
    EXPECT_EQ(readFile(untouched + "/files/kept.txt"), "kept");
    EXPECT_TRUE(entryExists(untouched + "/info/kept.txt.trashinfo"));
    if (stuck.ok()) {
        EXPECT_EQ(failedPaths(result), QStringList{trashed[2]});
        EXPECT_EQ(readFile(trashed[2]), "stuck");
        EXPECT_TRUE(entryExists(infoOf(trashed[2])));
    } else {
        EXPECT_TRUE(result.failures.empty());
    }
}

} // namespace
