#include "fileoperationfixture.h"
#include "support/acls.h"

#include "platform/attributes.h"
#include "platform/walker.h"
#include "support/filetrees.h"

#include <QTemporaryDir>

using namespace platform;
using namespace fotest;

namespace {

class MoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        src_ = tmp_.path() + "/src";
        ASSERT_TRUE(QDir().mkpath(src_));
    }

    QString src(const QString& rel) const { return src_ + '/' + rel; }

    OperationResult move(const QStringList& relItems, const QString& destination) {
        QStringList paths;
        for (const QString& rel : relItems) {
            paths << src(rel);
        }
        FileOperation op(ui_);
        op.setFaultHook(hook_);
        return op.move(itemsOf(paths), destination);
    }

    QTemporaryDir tmp_;
    QString src_;
    ScriptedOperationUi ui_;
    FileOperation::FaultHook hook_;
};

TEST_F(MoveTest, WithinTheVolumeIsARename) {
    writeFile(src("file.bin"), patterned(1 << 20));
    writeFile(src("tree/inner.txt"), "inner");
    const QString dst = tmp_.path() + "/dst";
    ASSERT_TRUE(QDir().mkpath(dst));
    const ino_t fileInode = lstatOf(src("file.bin")).st_ino;
    const ino_t treeInode = lstatOf(src("tree")).st_ino;
    // No copy may be made: a chunk of data copied would be a fault.
    hook_ = [](IoStep step, const QString&) { return step == IoStep::CopyChunk ? EIO : 0; };

    const OperationResult result = move({"file.bin", "tree"}, dst);
    EXPECT_FALSE(result.aborted);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(lstatOf(dst + "/file.bin").st_ino, fileInode);
    EXPECT_EQ(lstatOf(dst + "/tree").st_ino, treeInode);
    EXPECT_EQ(readFile(dst + "/tree/inner.txt"), "inner");
    EXPECT_FALSE(entryExists(src("file.bin")));
    EXPECT_FALSE(entryExists(src("tree")));
}

TEST_F(MoveTest, WithinTheVolumeConflictsAndMerges) {
    const QString dst = tmp_.path() + "/dst";
    writeFile(src("x.txt"), "new x");
    writeFile(src("keep.txt"), "new keep");
    writeFile(src("A/a1.txt"), "a1");
    writeFile(src("A/clash.txt"), "new clash");
    writeFile(dst + "/x.txt", "old x");
    writeFile(dst + "/keep.txt", "old keep");
    writeFile(dst + "/A/a0.txt", "a0");
    writeFile(dst + "/A/clash.txt", "old clash");
    ui_.conflictAnswers = {{ConflictAction::Replace, false},
                           {ConflictAction::KeepBoth, false},
                           {ConflictAction::Skip, false}};
    ui_.mergeAnswers = {{MergeAction::Merge, false}};

    const OperationResult result = move({"x.txt", "keep.txt", "A"}, dst);
    EXPECT_EQ(ui_.conflicts.size(), 3u);
    EXPECT_EQ(ui_.merges.size(), 1u);
    EXPECT_EQ(readFile(dst + "/x.txt"), "new x");
    EXPECT_EQ(readFile(dst + "/keep.txt"), "old keep");
    EXPECT_EQ(readFile(dst + "/keep (2).txt"), "new keep");
    EXPECT_EQ(readFile(dst + "/A/a0.txt"), "a0");
    EXPECT_EQ(readFile(dst + "/A/a1.txt"), "a1");
    EXPECT_EQ(readFile(dst + "/A/clash.txt"), "old clash");
    // The skipped file stays in its folder, so that folder stays too.
    EXPECT_EQ(readFile(src("A/clash.txt")), "new clash");
    EXPECT_FALSE(entryExists(src("A/a1.txt")));
    EXPECT_FALSE(entryExists(src("x.txt")));
    EXPECT_TRUE(result.aborted);
    EXPECT_TRUE(result.failures.empty());
}

TEST_F(MoveTest, IntoItsOwnFolderIsRefused) {
    writeFile(src("a.txt"), "a");
    const OperationResult result = move({"a.txt"}, src_);
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(ui_.messages,
              QStringList{QString("Cannot move \"a.txt\": it is already in \"%1\".").arg(src_)});
    EXPECT_EQ(readFile(src("a.txt")), "a");
}

// Across volumes: the source on /tmp, the destination on a tmpfs of the test's own.
class CrossVolumeMoveTest : public MoveTest {
protected:
    void SetUp() override {
        MoveTest::SetUp();
        volume_ = std::make_unique<Tmpfs>();
        if (!volume_->mounted()) {
            GTEST_SKIP() << "cannot mount a tmpfs here";
        }
        ASSERT_NE(lstatOf(volume_->path()).st_dev, lstatOf(src_).st_dev);
        dst_ = volume_->path();
    }

    QString dst(const QString& rel) const { return dst_ + '/' + rel; }

    std::unique_ptr<Tmpfs> volume_;
    QString dst_;
};

TEST_F(CrossVolumeMoveTest, MovesATreeWithEverythingInIt) {
    writeFile(src("tree/a.txt"), "a");
    writeFile(src("tree/sub/b.bin"), patterned(3 << 20));
    ASSERT_EQ(writeStoredAttributes(src("tree/a.txt"), 0x22), 0);
    ASSERT_EQ(::symlink("sub/b.bin", bytes(src("tree/link")).constData()), 0);
    ASSERT_EQ(::mkfifo(bytes(src("tree/fifo")).constData(), 0600), 0);
    ASSERT_EQ(::chmod(bytes(src("tree/a.txt")).constData(), 0604), 0);
    setTimes(src("tree/a.txt"), 1'234'567'890, 5);
    setTimes(src("tree/sub"), 1'111'111'111, 6);
    const auto before = snapshot(src_);

    const OperationResult result = move({"tree"}, dst_);
    EXPECT_FALSE(result.aborted);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(snapshot(dst_), before);
    EXPECT_FALSE(entryExists(src("tree")));
    EXPECT_EQ(lstatOf(dst("tree/a.txt")).st_mode & 07777, 0604u);
    EXPECT_EQ(lstatOf(dst("tree/a.txt")).st_mtim.tv_sec, 1'234'567'890);
    EXPECT_EQ(lstatOf(dst("tree/sub")).st_mtim.tv_sec, 1'111'111'111);
    EXPECT_EQ(readStoredAttributes(dst("tree/a.txt")), 0x22);
    EXPECT_EQ(ui_.lastProgress.bytesTotal, std::uint64_t((3 << 20) + 1));
}

// As `mv`: the owner and the ACL survive a move to another volume; as root the owner no
// longer becomes root.
TEST_F(CrossVolumeMoveTest, KeepsOwnersAndAcls) {
    if (!acls::toolsPresent() || ::geteuid() != 0) {
        GTEST_SKIP() << "needs setfacl and getfacl, and root to give files away";
    }
    writeFile(src("tree/private.txt"), "not for everyone");
    if (!acls::set(src("tree/private.txt"), "u:65534:---")) {
        GTEST_SKIP() << "this file system takes no ACLs";
    }
    const QByteArray acl = acls::of(src("tree/private.txt"));
    for (const char* rel : {"tree", "tree/private.txt"}) {
        ASSERT_EQ(::lchown(bytes(src(rel)).constData(), 1234, 2345), 0) << rel;
    }

    const OperationResult result = move({"tree"}, dst_);
    EXPECT_FALSE(result.aborted);
    ASSERT_FALSE(entryExists(src("tree")));
    for (const char* rel : {"tree", "tree/private.txt"}) {
        SCOPED_TRACE(rel);
        EXPECT_EQ(lstatOf(dst(rel)).st_uid, 1234u);
        EXPECT_EQ(lstatOf(dst(rel)).st_gid, 2345u);
    }
    EXPECT_EQ(acls::of(dst("tree/private.txt")), acl);
    EXPECT_FALSE(acls::ordinaryUserCanRead(dst("tree/private.txt")));
}

// A moved tree keeps names of one file as one file, as `mv` does across volumes.
TEST_F(CrossVolumeMoveTest, KeepsHardLinksAsOneFile) {
    writeFile(src("tree/a.txt"), "shared");
    ASSERT_TRUE(QDir().mkpath(src("tree/sub")));
    ASSERT_EQ(
        ::link(bytes(src("tree/a.txt")).constData(), bytes(src("tree/sub/b.txt")).constData()), 0);

    const OperationResult result = move({"tree"}, dst_);
    EXPECT_FALSE(result.aborted);
    EXPECT_FALSE(entryExists(src("tree")));
    const struct stat a = lstatOf(dst("tree/a.txt"));
    EXPECT_EQ(a.st_nlink, 2u);
    EXPECT_EQ(lstatOf(dst("tree/sub/b.txt")).st_ino, a.st_ino);
    EXPECT_EQ(readFile(dst("tree/sub/b.txt")), "shared");
}

// Each fault hits the middle item; the others show that the move goes on around it.
TEST_F(CrossVolumeMoveTest, FaultsLeaveTheSourceIntactAndNoPartialTarget) {
    struct Case {
        const char* name;
        // Called with the step, the path and the number of chunks of the middle file so far.
        std::function<int(ScriptedOperationUi&, IoStep, const QString&, int)> fault;
        bool sourceKept; // the middle file is still in the source, unchanged
        bool lastMoved;  // the move went on after it
        QString reason;  // of the failure of the middle item; empty: none listed
        bool cancelled;
    };
    const std::vector<Case> cases = {
        {"cancel in the middle of the file",
         [](ScriptedOperationUi& ui, IoStep step, const QString&, int chunks) {
             if (step == IoStep::CopyChunk && chunks == 2) {
                 ui.cancel = true;
             }
             return 0;
         },
         true, false, QString(), true},
        {"unreadable source",
         [](ScriptedOperationUi&, IoStep step, const QString&, int chunks) {
             return step == IoStep::CopyChunk && chunks == 2 ? EIO : 0;
         },
         true, true, "Input/output error", false},
        {"permission error on opening",
         [](ScriptedOperationUi&, IoStep step, const QString&, int) {
             return step == IoStep::OpenSource ? EACCES : 0;
         },
         true, true, "Permission denied", false},
        {"source cannot be removed",
         [](ScriptedOperationUi&, IoStep step, const QString&, int) {
             return step == IoStep::RemoveSource ? EPERM : 0;
         },
         true, true, "Operation not permitted", false},
        {"source changed after it was copied",
         [](ScriptedOperationUi&, IoStep step, const QString& path, int) {
             if (step == IoStep::RemoveSource) {
                 QFile f(path);
                 if (f.open(QIODevice::Append)) {
                     f.write("late write");
                 }
             }
             return 0;
         },
         false, true, "The file changed while it was being moved.", false},
        {"source vanished",
         [](ScriptedOperationUi&, IoStep step, const QString& path, int) {
             if (step == IoStep::OpenSource) {
                 QFile::remove(path);
             }
             return 0;
         },
         false, true, "No such file or directory", false},
    };
    const QByteArray middle = patterned(20 << 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name :
             QDir(dst_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QFile::remove(dst(name));
        }
        writeFile(src("1-first.txt"), "first");
        writeFile(src("2-middle.bin"), middle);
        writeFile(src("3-last.txt"), "last");
        ScriptedOperationUi ui;
        int chunks = 0;
        FileOperation op(ui);
        op.setFaultHook([&](IoStep step, const QString& path) {
            if (!path.endsWith("2-middle.bin")) {
                return 0;
            }
            if (step == IoStep::CopyChunk) {
                ++chunks;
            }
            return c.fault(ui, step, path, chunks);
        });
        const OperationResult result =
            op.move(itemsOf({src("1-first.txt"), src("2-middle.bin"), src("3-last.txt")}), dst_);

        EXPECT_EQ(result.cancelled, c.cancelled);
        EXPECT_TRUE(result.aborted);
        // What was fully moved before the fault is moved.
        EXPECT_EQ(readFile(dst("1-first.txt")), "first");
        EXPECT_FALSE(entryExists(src("1-first.txt")));
        if (c.sourceKept) {
            EXPECT_EQ(readFile(src("2-middle.bin")), middle);
        }
        EXPECT_FALSE(entryExists(dst("2-middle.bin")));
        EXPECT_EQ(entryExists(dst("3-last.txt")), c.lastMoved);
        EXPECT_EQ(entryExists(src("3-last.txt")), !c.lastMoved);
        // No temporary or partial entry anywhere in the destination.
        QStringList expected{"1-first.txt"};
        if (c.lastMoved) {
            expected << "3-last.txt";
        }
        EXPECT_EQ(QDir(dst_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  expected);
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(result.failures.empty());
        } else {
            ASSERT_EQ(result.failures.size(), 1u);
            EXPECT_EQ(result.failures[0].path, src("2-middle.bin"));
            EXPECT_EQ(result.failures[0].reason, c.reason);
            EXPECT_EQ(ui.failureLists.size(), 1u);
        }
        QFile::remove(src("2-middle.bin"));
        QFile::remove(src("3-last.txt"));
    }
}

TEST_F(CrossVolumeMoveTest, FullDiskKeepsTheSource) {
    Tmpfs small("1m");
    ASSERT_TRUE(small.mounted());
    writeFile(src("small.txt"), "fits");
    writeFile(src("tree/also-small.txt"), "fits too");
    writeFile(src("tree/huge.bin"), patterned(3 << 20));
    writeFile(src("huge.bin"), patterned(3 << 20));

    const OperationResult result = move({"small.txt", "huge.bin", "tree"}, small.path());
    EXPECT_TRUE(result.aborted);
    QStringList failed = failedPaths(result);
    failed.sort();
    EXPECT_EQ(failed, (QStringList{src("huge.bin"), src("tree/huge.bin")}));
    for (const OperationFailure& f : result.failures) {
        EXPECT_EQ(f.reason, "No space left on device");
    }
    EXPECT_EQ(readFile(src("huge.bin")), patterned(3 << 20));
    EXPECT_EQ(readFile(src("tree/huge.bin")), patterned(3 << 20));
    EXPECT_FALSE(entryExists(small.path() + "/huge.bin"));
    EXPECT_FALSE(entryExists(small.path() + "/tree/huge.bin"));
    // What fitted is moved; the folder stays where its unmoved file is.
    EXPECT_EQ(readFile(small.path() + "/small.txt"), "fits");
    EXPECT_EQ(readFile(small.path() + "/tree/also-small.txt"), "fits too");
    EXPECT_FALSE(entryExists(src("small.txt")));
    EXPECT_FALSE(entryExists(src("tree/also-small.txt")));
}

TEST_F(CrossVolumeMoveTest, TargetWithoutWritePermissionKeepsTheSource) {
    ASSERT_TRUE(QDir().mkpath(dst("locked")));
    Immutable locked(dst("locked"));
    if (!locked.ok()) {
        GTEST_SKIP() << "no immutable flag on this file system";
    }
    writeFile(src("a.txt"), "a");
    writeFile(src("tree/b.txt"), "b");
    const auto before = snapshot(src_);
    const OperationResult result = move({"a.txt", "tree"}, dst("locked"));
    EXPECT_EQ(snapshot(src_), before);
    ASSERT_EQ(result.failures.size(), 2u);
    for (const OperationFailure& f : result.failures) {
        EXPECT_EQ(f.reason, "Operation not permitted");
    }
}

TEST_F(CrossVolumeMoveTest, SourceThatCannotBeRemovedIsNotCopied) {
    writeFile(src("locked/a.txt"), "a");
    writeFile(src("locked/b.txt"), "b");
    Immutable locked(src("locked"));
    if (!locked.ok()) {
        GTEST_SKIP() << "no immutable flag on this file system";
    }
    const OperationResult result = move({"locked"}, dst_);
    QStringList failed = failedPaths(result);
    failed.sort();
    EXPECT_EQ(failed, (QStringList{src("locked/a.txt"), src("locked/b.txt")}));
    EXPECT_EQ(readFile(src("locked/a.txt")), "a");
    EXPECT_EQ(readFile(src("locked/b.txt")), "b");
    // The move of each file was taken back: one copy of everything, in the source.
    EXPECT_FALSE(entryExists(dst("locked")));
}

TEST_F(CrossVolumeMoveTest, ConflictReplaceWritesBesideTheOldFile) {
    writeFile(src("x.txt"), "new");
    writeFile(dst("x.txt"), "old");
    ui_.conflictAnswers = {{ConflictAction::Replace, false}};
    const OperationResult result = move({"x.txt"}, dst_);
    EXPECT_FALSE(result.aborted);
    EXPECT_EQ(readFile(dst("x.txt")), "new");
    EXPECT_FALSE(entryExists(src("x.txt")));
    EXPECT_EQ(QDir(dst_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"x.txt"});
}

// Every source is removed relative to its folder's descriptor: a tree deeper than PATH_MAX
// arrives whole and leaves nothing behind, and so do more folders than one batch of removals
// holds descriptors for.
TEST_F(CrossVolumeMoveTest, DeepAndWideTreesLeaveNothingBehind) {
    const std::string level(200, 'd');
    ASSERT_TRUE(QDir().mkpath(src("deep")));
    ASSERT_GT(filetrees::makeDeepTree(bytes(src("deep")), 24, level.c_str(), "bottom"), PATH_MAX);
    for (int i = 0; i < 300; ++i) {
        writeFile(src(QString("wide/d%1/f").arg(i, 3, 10, QChar('0'))), QByteArray::number(i));
    }

    const OperationResult result = move({"deep", "wide"}, dst_);
    EXPECT_FALSE(result.aborted);
    EXPECT_TRUE(failedPaths(result).isEmpty()) << failedPaths(result).join('\n').toStdString();
    EXPECT_FALSE(entryExists(src("deep")));
    EXPECT_FALSE(entryExists(src("wide")));
    EXPECT_EQ(QDir(dst("wide")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 300);
    EXPECT_EQ(readFile(dst("wide/d299/f")), "299");
    int folders = 0;
    QByteArray bottom;
    Walker().walk(Path::fromString(dst("deep")), [&](const WalkItem& item) {
        folders += item.isFolder() ? 1 : 0;
        if (item.kind == WalkItem::Kind::File) {
            const int fd = ::openat(item.folderFd, "bottom.txt", O_RDONLY | O_CLOEXEC);
            char text[16] = {};
            EXPECT_EQ(::read(fd, text, sizeof text), 6);
            ::close(fd);
            bottom = text;
        }
        return WalkAction::Continue;
    });
    EXPECT_EQ(folders, 25);
    EXPECT_EQ(bottom, QByteArray("bottom"));
    filetrees::removeTree(bytes(dst("deep")));
}

} // namespace

// One item under another name: a copy beside itself, a move within its folder (a rename), a
// move into another folder and onto another volume; the name that is there already is asked
// about as any conflict; several items or a name that is no name are refused.
TEST_F(MoveTest, OneItemUnderAnotherName) {
    writeFile(src("a.txt"), "a");
    writeFile(src("tree/b.txt"), "b");
    writeFile(src("other/taken.txt"), "old");
    FileOperation op(ui_);

    EXPECT_FALSE(
        op.copyAs(itemsOf({src("a.txt")}), Path::fromString(src_), "copy of a.txt").aborted);
    EXPECT_EQ(readFile(src("copy of a.txt")), "a");
    EXPECT_EQ(readFile(src("a.txt")), "a");

    EXPECT_FALSE(
        op.moveAs(itemsOf({src("copy of a.txt")}), Path::fromString(src_), "renamed").aborted);
    EXPECT_FALSE(entryExists(src("copy of a.txt")));
    EXPECT_EQ(readFile(src("renamed")), "a");
    EXPECT_TRUE(ui_.messages.isEmpty());

    EXPECT_FALSE(
        op.moveAs(itemsOf({src("tree")}), Path::fromString(src("other")), "moved tree").aborted);
    EXPECT_EQ(readFile(src("other/moved tree/b.txt")), "b");
    EXPECT_FALSE(entryExists(src("tree")));

    ui_.conflictAnswers = {{ConflictAction::Skip, false}};
    EXPECT_TRUE(
        op.copyAs(itemsOf({src("a.txt")}), Path::fromString(src("other")), "taken.txt").aborted);
    EXPECT_EQ(ui_.conflicts.size(), 1u);
    EXPECT_EQ(readFile(src("other/taken.txt")), "old");

    const auto before = snapshot(src_);
    for (const QString& name : {QString(), QString("."), QString(".."), QString("x/y")}) {
        const OperationResult refused =
            op.copyAs(itemsOf({src("a.txt")}), Path::fromString(src("other")), name);
        EXPECT_TRUE(refused.aborted) << name.toStdString();
        ASSERT_EQ(refused.failures.size(), 1u);
        EXPECT_EQ(refused.failures[0].reason, "The name is not valid.");
    }
    EXPECT_TRUE(
        op.moveAs(itemsOf({src("a.txt"), src("renamed")}), Path::fromString(src("other")), "both")
            .aborted);
    EXPECT_EQ(snapshot(src_), before);
}

TEST_F(CrossVolumeMoveTest, OneItemUnderAnotherName) {
    writeFile(src("tree/a.txt"), "a");
    FileOperation op(ui_);
    const OperationResult result =
        op.moveAs(itemsOf({src("tree")}), Path::fromString(dst_), "elsewhere");
    EXPECT_FALSE(result.aborted);
    EXPECT_EQ(readFile(dst("elsewhere/a.txt")), "a");
    EXPECT_FALSE(entryExists(src("tree")));
    EXPECT_FALSE(entryExists(dst("tree")));
}
