#include "fileoperationfixture.h"

#include "platform/attributes.h"
#include "support/acls.h"

#include <QTemporaryDir>
#include <future>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>

using namespace platform;
using namespace fotest;

namespace {

class CopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        src_ = tmp_.path() + "/src";
        dst_ = tmp_.path() + "/dst";
        ASSERT_TRUE(QDir().mkpath(src_));
        ASSERT_TRUE(QDir().mkpath(dst_));
    }

    QString src(const QString& rel) const { return src_ + '/' + rel; }
    QString dst(const QString& rel) const { return dst_ + '/' + rel; }

    OperationResult copy(const QStringList& relItems, const QString& destination = QString()) {
        QStringList paths;
        for (const QString& rel : relItems) {
            paths << src(rel);
        }
        FileOperation op(ui_);
        op.setFaultHook(hook_);
        op.setWholeFiles(wholeFiles_);
        return op.copy(itemsOf(paths), destination.isEmpty() ? dst_ : destination);
    }

    QTemporaryDir tmp_;
    QString src_;
    QString dst_;
    ScriptedOperationUi ui_;
    FileOperation::FaultHook hook_;
    bool wholeFiles_ = false;
};

TEST_F(CopyTest, KeepsTimesModeBitsAndStoredAttributes) {
    struct Case {
        const char* rel;
        mode_t mode;
        time_t mtime;
        long nsec;
        std::int64_t stored; // -1: none
    };
    const std::vector<Case> cases = {
        {"tree/plain.txt", 0644, 1'000'000'000, 123'456'789, -1},
        {"tree/readonly.txt", 0444, 1'100'000'000, 1, 0x21},
        {"tree/script.sh", 0755, 1'200'000'000, 0, -1},
        {"tree/hidden-system.dat", 0600, 1'300'000'000, 999'999'999, 0x26},
        {"tree/setuid-own", 04755, 1'400'000'000, 5, -1},
        {"tree/sub/deep.txt", 0640, 1'500'000'000, 42, 0x20},
    };
    for (const Case& c : cases) {
        writeFile(src(c.rel), QByteArray("content of ") + c.rel);
        if (c.stored >= 0) {
            ASSERT_EQ(writeStoredAttributes(src(c.rel), std::uint32_t(c.stored)), 0);
        }
        ASSERT_EQ(::setxattr(bytes(src(c.rel)).constData(), "user.comment", "kept", 4, 0), 0);
        ASSERT_EQ(::chmod(bytes(src(c.rel)).constData(), c.mode), 0);
        setTimes(src(c.rel), c.mtime, c.nsec);
    }
    ASSERT_EQ(::chmod(bytes(src("tree/sub")).constData(), 0750), 0);
    ASSERT_EQ(writeStoredAttributes(src("tree/sub"), 0x2), 0);
    setTimes(src("tree/sub"), 900'000'000, 7);
    setTimes(src("tree"), 800'000'000, 8);

    const OperationResult result = copy({"tree"});
    EXPECT_FALSE(result.aborted);
    EXPECT_TRUE(result.failures.empty());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        const struct stat st = lstatOf(dst(c.rel));
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_mtim.tv_sec, c.mtime);
        EXPECT_EQ(st.st_mtim.tv_nsec, c.nsec);
        EXPECT_EQ(readStoredAttributes(dst(c.rel)), c.stored);
        char value[16] = {};
        EXPECT_EQ(::getxattr(bytes(dst(c.rel)).constData(), "user.comment", value, sizeof value),
                  4);
        EXPECT_STREQ(value, "kept");
        EXPECT_EQ(readFile(dst(c.rel)), QByteArray("content of ") + c.rel);
    }
    for (const auto& [rel, mode, sec, nsec] :
         std::vector<std::tuple<const char*, mode_t, time_t, long>>{
             {"tree/sub", 0750, 900'000'000, 7}, {"tree", 0755, 800'000'000, 8}}) {
        SCOPED_TRACE(rel);
        const struct stat st = lstatOf(dst(rel));
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(st.st_mtim.tv_sec, sec);
        EXPECT_EQ(st.st_mtim.tv_nsec, nsec);
    }
    EXPECT_EQ(readStoredAttributes(dst("tree/sub")), 0x2);
}

// As `cp -a`: a file denied to another user through its ACL stays denied in the copy; as
// root the owner goes along, of links too; a folder keeps its default ACL.
TEST_F(CopyTest, KeepsAclsAndOwners) {
    if (!acls::toolsPresent() || ::geteuid() != 0) {
        GTEST_SKIP() << "needs setfacl and getfacl, and root to give files away";
    }
    writeFile(src("tree/private.txt"), "not for everyone");
    writeFile(src("tree/plain.txt"), "plain");
    ASSERT_EQ(::symlink("plain.txt", bytes(src("tree/link")).constData()), 0);
    if (!acls::set(src("tree/private.txt"), "u:65534:---") ||
        !acls::set(src("tree"), "g:65534:r-x", true)) {
        GTEST_SKIP() << "this file system takes no ACLs";
    }
    for (const char* rel : {"tree", "tree/private.txt", "tree/link"}) {
        ASSERT_EQ(::lchown(bytes(src(rel)).constData(), 1234, 2345), 0) << rel;
    }
    ASSERT_FALSE(acls::ordinaryUserCanRead(src("tree/private.txt")));

    const OperationResult result = copy({"tree"});
    EXPECT_FALSE(result.aborted);

    for (const char* rel : {"tree", "tree/private.txt", "tree/link"}) {
        SCOPED_TRACE(rel);
        EXPECT_EQ(lstatOf(dst(rel)).st_uid, 1234u);
        EXPECT_EQ(lstatOf(dst(rel)).st_gid, 2345u);
    }
    EXPECT_EQ(acls::of(dst("tree/private.txt")), acls::of(src("tree/private.txt")));
    EXPECT_FALSE(acls::ordinaryUserCanRead(dst("tree/private.txt")));
    EXPECT_EQ(acls::of(dst("tree")), acls::of(src("tree")));
    // The copied folder's default ACL does not reach what was copied into it.
    EXPECT_EQ(acls::of(dst("tree/plain.txt")), acls::of(src("tree/plain.txt")));
    EXPECT_EQ(lstatOf(dst("tree/plain.txt")).st_mode & 07777,
              lstatOf(src("tree/plain.txt")).st_mode & 07777);
}

// A copy of a file without an ACL has none, whichever folder it lands in: a destination with
// a default ACL, a folder made there (which takes that default), or an existing folder with a
// default ACL of its own merged into; with its exact mode.
TEST_F(CopyTest, CopiesWithoutAnAclGetNoneFromTheFolderTheyLandIn) {
    if (!acls::toolsPresent()) {
        GTEST_SKIP() << "needs setfacl and getfacl";
    }
    writeFile(src("tree/top.txt"), "top");
    writeFile(src("tree/sub/inner.txt"), "inner");
    writeFile(src("loose.txt"), "loose");
    ASSERT_EQ(::chmod(bytes(src("tree/top.txt")).constData(), 0640), 0);
    ASSERT_EQ(::chmod(bytes(src("loose.txt")).constData(), 0604), 0);
    const struct {
        const char* name;
        const char* withDefault; // below dst, "" for dst itself
        QStringList items;
        std::vector<const char*> copies;
    } cases[] = {
        {"destination with a default ACL",
         "",
         {"loose.txt", "tree"},
         {"loose.txt", "tree/top.txt", "tree/sub/inner.txt"}},
        {"existing folder merged into", "tree", {"tree"}, {"tree/top.txt", "tree/sub/inner.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(dst_).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(dst(c.withDefault)));
        if (!acls::set(dst(c.withDefault), "u:65534:rwx", true)) {
            GTEST_SKIP() << "this file system takes no ACLs";
        }
        if (*c.withDefault) {
            ui_.mergeAnswers.push_back({MergeAction::Merge, false});
        }
        const OperationResult result = copy(c.items);
        EXPECT_FALSE(result.aborted);
        for (const char* rel : c.copies) {
            SCOPED_TRACE(rel);
            EXPECT_EQ(acls::of(dst(rel)), acls::of(src(rel)));
            EXPECT_EQ(lstatOf(dst(rel)).st_mode & 07777, lstatOf(src(rel)).st_mode & 07777);
        }
    }
}

// Names of one file stay names of one file in the copy, as with `cp -a`, also where a
// replaced file takes the place of another; a name outside the copy does not count.
TEST_F(CopyTest, KeepsHardLinksAsOneFile) {
    writeFile(src("tree/a.txt"), "shared");
    writeFile(src("tree/lone.txt"), "lone");
    ASSERT_TRUE(QDir().mkpath(src("tree/sub")));
    for (const char* rel : {"tree/b.txt", "tree/sub/c.txt"}) {
        ASSERT_EQ(::link(bytes(src("tree/a.txt")).constData(), bytes(src(rel)).constData()), 0);
    }
    ASSERT_EQ(::link(bytes(src("tree/a.txt")).constData(), bytes(src("outside.txt")).constData()),
              0);
    writeFile(dst("tree/b.txt"), "old");
    ui_.mergeAnswers.push_back({MergeAction::Merge, false});
    ui_.conflictAnswers.push_back({ConflictAction::Replace, false});

    const OperationResult result = copy({"tree"});
    EXPECT_FALSE(result.aborted);
    const struct stat a = lstatOf(dst("tree/a.txt"));
    EXPECT_EQ(a.st_nlink, 3u);
    for (const char* rel : {"tree/b.txt", "tree/sub/c.txt"}) {
        SCOPED_TRACE(rel);
        EXPECT_EQ(lstatOf(dst(rel)).st_ino, a.st_ino);
        EXPECT_EQ(readFile(dst(rel)), "shared");
    }
    EXPECT_NE(lstatOf(dst("tree/lone.txt")).st_ino, a.st_ino);
    EXPECT_NE(a.st_ino, lstatOf(src("tree/a.txt")).st_ino);
    EXPECT_EQ(snapshot(dst("tree")), snapshot(src("tree"))); // no temporary name left
}

TEST_F(CopyTest, CopiesLinksAsLinksAndNeverFollowsThem) {
    const QString outside = tmp_.path() + "/outside";
    writeFile(outside + "/secret.txt", "outside the tree");
    writeFile(src("tree/file.txt"), "inside");
    struct Link {
        const char* rel;
        QByteArray target;
    };
    const std::vector<Link> links = {
        {"tree/relative-out", "../../outside"},
        {"tree/absolute-out", bytes(outside)},
        {"tree/to-file", "file.txt"},
        {"tree/dangling", "does/not/exist"},
        {"tree/to-parent", ".."},
        {"tree/loop", "loop"},
        {"top-link", bytes(outside)},
    };
    for (const Link& l : links) {
        ASSERT_EQ(::symlink(l.target.constData(), bytes(src(l.rel)).constData()), 0);
    }

    const OperationResult result = copy({"tree", "top-link"});
    EXPECT_FALSE(result.aborted);
    EXPECT_TRUE(result.failures.empty());
    for (const Link& l : links) {
        SCOPED_TRACE(l.rel);
        EXPECT_TRUE(S_ISLNK(lstatOf(dst(l.rel)).st_mode));
        char target[4096];
        const ssize_t n = ::readlink(bytes(dst(l.rel)).constData(), target, sizeof target);
        EXPECT_EQ(QByteArray(target, int(std::max<ssize_t>(n, 0))), l.target);
    }
    // Nothing from outside the tree became a real entry of the copy.
    const auto copied = snapshot(dst_);
    for (const auto& [rel, kind] : copied) {
        EXPECT_FALSE(kind.startsWith("file:outside")) << rel.toStdString();
    }
    EXPECT_EQ(copied.size(), links.size() + 2); // the links, tree/, tree/file.txt
}

TEST_F(CopyTest, RecreatesFifosSocketsAndDevicesWithoutOpeningThem) {
    writeFile(src("tree/regular.txt"), "data");
    const QByteArray fifo = bytes(src("tree/fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0640), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray sockPath = bytes(src("tree/socket"));
    ASSERT_LT(std::size_t(sockPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, sockPath.constData(), std::size_t(sockPath.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const bool canMakeDevices =
        ::mknod(bytes(src("tree/null")).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;

    // A copy that opened the FIFO for reading would wait for a writer for ever.
    auto running = std::async(std::launch::async, [this] { return copy({"tree"}); });
    if (running.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        ::close(writer);
        running.wait();
        ::close(sock);
        FAIL() << "the copy blocked on a FIFO";
    }
    const OperationResult result = running.get();
    ::close(sock);

    EXPECT_TRUE(S_ISFIFO(lstatOf(dst("tree/fifo")).st_mode));
    EXPECT_EQ(lstatOf(dst("tree/fifo")).st_mode & 0777, 0640u);
    EXPECT_TRUE(S_ISSOCK(lstatOf(dst("tree/socket")).st_mode));
    EXPECT_EQ(readFile(dst("tree/regular.txt")), "data");
    if (canMakeDevices) {
        // Made anew where the right exists, otherwise listed as failed: never read.
        if (entryExists(dst("tree/null"))) {
            const struct stat st = lstatOf(dst("tree/null"));
            EXPECT_TRUE(S_ISCHR(st.st_mode));
            EXPECT_EQ(st.st_rdev, makedev(1, 3));
        } else {
            EXPECT_EQ(failedPaths(result), QStringList{src("tree/null")});
        }
    }
}

TEST_F(CopyTest, FolderIntoItselfIsRefusedWithAMessage) {
    writeFile(src("a/sub/deeper/f.txt"), "x");
    ASSERT_EQ(
        ::symlink(bytes(src("a/sub")).constData(), bytes(tmp_.path() + "/via-link").constData()),
        0);
    struct Case {
        const char* name;
        QString destination;
        bool move;
    };
    const std::vector<Case> cases = {
        {"copy into itself", src("a"), false},
        {"copy into a subfolder", src("a/sub/deeper"), false},
        {"copy through a link into a subfolder", tmp_.path() + "/via-link/deeper", false},
        {"move into itself", src("a"), true},
        {"move into a subfolder", src("a/sub"), true},
        {"move through a link into a subfolder", tmp_.path() + "/via-link", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = snapshot(src_);
        ScriptedOperationUi ui;
        FileOperation op(ui);
        const OperationResult result = c.move ? op.move(itemsOf({src("a")}), c.destination)
                                              : op.copy(itemsOf({src("a")}), c.destination);
        EXPECT_TRUE(result.aborted);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0],
                  QString("Cannot %1 \"a\" into \"%2\": the destination folder is inside the "
                          "source folder.")
                      .arg(c.move ? "move" : "copy", c.destination));
        EXPECT_EQ(snapshot(src_), before);
        EXPECT_TRUE(ui.conflicts.empty());
    }
}

TEST_F(CopyTest, CopyOntoItsOwnFolderOffersKeepBoth) {
    writeFile(src("report.txt"), "r");
    writeFile(src("folder/inner.txt"), "i");
    ui_.conflictAnswers = {{ConflictAction::KeepBoth, false}, {ConflictAction::KeepBoth, false}};
    OperationResult result = copy({"report.txt", "folder"}, src_);
    EXPECT_FALSE(result.aborted);
    ASSERT_EQ(ui_.conflicts.size(), 2u);
    for (const Conflict& c : ui_.conflicts) {
        EXPECT_TRUE(c.sameItem);
        EXPECT_FALSE(c.canReplace);
    }
    EXPECT_TRUE(ui_.merges.empty());
    EXPECT_EQ(readFile(src("report (2).txt")), "r");
    EXPECT_EQ(readFile(src("folder (2)/inner.txt")), "i");

    // Again: the next free number; Skip leaves everything as it is.
    ui_.conflictAnswers = {{ConflictAction::KeepBoth, false}, {ConflictAction::Skip, false}};
    result = copy({"report.txt", "folder"}, src_);
    EXPECT_TRUE(result.aborted);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(readFile(src("report (3).txt")), "r");
    EXPECT_FALSE(entryExists(src("folder (3)")));

    // Copying "report (2).txt" onto itself continues its number.
    ui_.conflictAnswers = {{ConflictAction::KeepBoth, false}};
    (void)copy({"report (2).txt"}, src_);
    EXPECT_EQ(readFile(src("report (4).txt")), "r");
}

TEST_F(CopyTest, ConflictAnswers) {
    struct Case {
        const char* name;
        std::deque<ConflictAnswer> answers;
        std::size_t questions;
        QByteArray x, y; // contents of x.txt and y.txt afterwards
        bool zCopied;
        QStringList extra; // further entries expected in dst
        bool aborted, cancelled;
    };
    const std::vector<Case> cases = {
        {"replace, then skip",
         {{ConflictAction::Replace, false}, {ConflictAction::Skip, false}},
         2,
         "new x",
         "old y",
         true,
         {},
         true,
         false},
        {"replace all",
         {{ConflictAction::Replace, true}},
         1,
         "new x",
         "new y",
         true,
         {},
         false,
         false},
        {"skip all", {{ConflictAction::Skip, true}}, 1, "old x", "old y", true, {}, true, false},
        {"keep both all",
         {{ConflictAction::KeepBoth, true}},
         1,
         "old x",
         "old y",
         true,
         {"x (2).txt", "y (2).txt"},
         false,
         false},
        {"cancel", {{ConflictAction::Cancel, true}}, 1, "old x", "old y", false, {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir target;
        ASSERT_TRUE(target.isValid());
        writeFile(target.path() + "/x.txt", "old x");
        writeFile(target.path() + "/y.txt", "old y");
        writeFile(src("x.txt"), "new x");
        writeFile(src("y.txt"), "new y");
        writeFile(src("z.txt"), "new z");
        ScriptedOperationUi ui;
        ui.conflictAnswers = c.answers;
        FileOperation op(ui);
        const OperationResult result =
            op.copy(itemsOf({src("x.txt"), src("y.txt"), src("z.txt")}), target.path());
        EXPECT_EQ(ui.conflicts.size(), c.questions);
        EXPECT_EQ(readFile(target.path() + "/x.txt"), c.x);
        EXPECT_EQ(readFile(target.path() + "/y.txt"), c.y);
        EXPECT_EQ(entryExists(target.path() + "/z.txt"), c.zCopied);
        for (const QString& extra : c.extra) {
            EXPECT_EQ(readFile(target.path() + '/' + extra), "new " + extra.left(1).toUtf8());
        }
        EXPECT_EQ(result.aborted, c.aborted);
        EXPECT_EQ(result.cancelled, c.cancelled);
        EXPECT_TRUE(result.failures.empty());
        // Nothing half-made stays behind.
        const QStringList names =
            QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(names.size(), 2 + (c.zCopied ? 1 : 0) + c.extra.size())
            << names.join(", ").toStdString();
    }
}

TEST_F(CopyTest, ConflictDescribesBothItems) {
    writeFile(src("x.txt"), "12345");
    setTimes(src("x.txt"), 1'000'000'000, 0);
    writeFile(dst("x.txt"), "1");
    writeFile(src("dir-vs-file"), "file");
    ASSERT_TRUE(QDir().mkpath(dst("dir-vs-file")));
    ui_.conflictAnswers = {{ConflictAction::Skip, false}, {ConflictAction::Skip, false}};
    (void)copy({"x.txt", "dir-vs-file"});
    ASSERT_EQ(ui_.conflicts.size(), 2u);
    const Conflict& c = ui_.conflicts[0];
    EXPECT_EQ(c.kind, OperationKind::Copy);
    EXPECT_EQ(c.sourcePath, src("x.txt"));
    EXPECT_EQ(c.targetPath, dst("x.txt"));
    EXPECT_EQ(c.sourceSize, 5);
    EXPECT_EQ(c.targetSize, 1);
    EXPECT_EQ(c.sourceModified.toSecsSinceEpoch(), 1'000'000'000);
    EXPECT_TRUE(c.canReplace);
    EXPECT_FALSE(c.sameItem);
    // A file never replaces a folder (that would throw away a whole tree).
    EXPECT_FALSE(ui_.conflicts[1].canReplace);
    EXPECT_TRUE(ui_.conflicts[1].targetIsFolder);
}

TEST_F(CopyTest, ReplaceAnsweredForAFolderTargetFailsInsteadOfDeletingIt) {
    writeFile(src("name"), "file");
    writeFile(dst("name/keep.txt"), "keep");
    ui_.conflictAnswers = {{ConflictAction::Replace, false}};
    const OperationResult result = copy({"name"});
    EXPECT_EQ(readFile(dst("name/keep.txt")), "keep");
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].reason, "A folder with this name already exists.");
}

TEST_F(CopyTest, MergingFoldersAsksOncePerFolder) {
    writeFile(src("A/new.txt"), "new");
    writeFile(src("A/S/n2.txt"), "n2");
    writeFile(src("A/S/T/n3.txt"), "n3");
    struct Case {
        const char* name;
        std::deque<MergeAnswer> answers;
        std::size_t questions;
        bool copied;
    };
    const std::vector<Case> cases = {
        {"merge each", {{MergeAction::Merge, false}, {MergeAction::Merge, false}}, 2, true},
        {"merge all", {{MergeAction::Merge, true}}, 1, true},
        {"skip the folder", {{MergeAction::Skip, false}}, 1, false},
        {"cancel", {{MergeAction::Cancel, false}}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir target;
        writeFile(target.path() + "/A/old.txt", "old");
        writeFile(target.path() + "/A/S/old2.txt", "old2");
        ScriptedOperationUi ui;
        ui.mergeAnswers = c.answers;
        FileOperation op(ui);
        const OperationResult result = op.copy(itemsOf({src("A")}), target.path());
        EXPECT_EQ(ui.merges.size(), c.questions);
        EXPECT_TRUE(ui.conflicts.empty());
        EXPECT_EQ(readFile(target.path() + "/A/old.txt"), "old");
        EXPECT_EQ(readFile(target.path() + "/A/S/old2.txt"), "old2");
        EXPECT_EQ(entryExists(target.path() + "/A/new.txt"), c.copied);
        EXPECT_EQ(entryExists(target.path() + "/A/S/T/n3.txt"), c.copied);
        EXPECT_EQ(result.aborted, !c.copied);
        ASSERT_FALSE(ui.merges.empty());
        EXPECT_EQ(ui.merges[0].targetPath, target.path() + "/A");
        EXPECT_TRUE(ui.merges[0].sourceIsFolder && ui.merges[0].targetIsFolder);
    }
}

TEST_F(CopyTest, FailedReplaceKeepsTheOldFileAndLeavesNoPartialCopy) {
    writeFile(src("x.bin"), patterned(3 << 20));
    writeFile(dst("x.bin"), "old contents");
    ui_.conflictAnswers = {{ConflictAction::Replace, false}};
    hook_ = [](IoStep step, const QString&) { return step == IoStep::CopyChunk ? EIO : 0; };
    const OperationResult result = copy({"x.bin"});
    EXPECT_EQ(readFile(dst("x.bin")), "old contents");
    EXPECT_EQ(QDir(dst_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"x.bin"});
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].path, src("x.bin"));
    EXPECT_EQ(result.failures[0].reason, "Input/output error");
    EXPECT_EQ(result.failures[0].error, EIO);
}

// A copy killed in the middle must not leave part of a file under the name: the
// synchronisation would take it for a newer file and copy it back over the whole one.
TEST_F(CopyTest, WholeFilesTakeTheirNameOnlyOnceComplete) {
    struct Case {
        const char* name;
        bool whole;
        bool nameTakenMeanwhile; // another program makes the name while the copy runs
        bool shownDuringCopy;    // the name is there while the data is copied
    };
    const std::vector<Case> cases = {
        {"plain copy", false, false, true},
        {"whole files", true, false, false},
        {"whole files, the name taken meanwhile", true, true, false},
    };
    const QByteArray data = patterned(20 << 20);
    writeFile(src("big.bin"), data);
    writeFile(src("tree/inner.txt"), "inner");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dst_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dst_));
        wholeFiles_ = c.whole;
        bool shown = false;
        int chunks = 0;
        hook_ = [&](IoStep step, const QString& path) {
            if (step == IoStep::CopyChunk && path.endsWith("big.bin")) {
                shown = shown || entryExists(dst("big.bin"));
                // What is written aside is known as the engine's own (a comparison leaves it out).
                for (const QString& name : QDir(dst_).entryList(QDir::Files | QDir::Hidden)) {
                    EXPECT_EQ(FileOperation::isTemporaryName(QFile::encodeName(name)),
                              name != "big.bin")
                        << name.toStdString();
                }
                if (c.nameTakenMeanwhile && ++chunks == 1) {
                    writeFile(dst("big.bin"), "someone else's");
                }
            }
            return 0;
        };
        const OperationResult result = copy({"big.bin", "tree"});
        EXPECT_EQ(shown, c.shownDuringCopy || c.nameTakenMeanwhile);
        EXPECT_EQ(readFile(dst("tree/inner.txt")), "inner");
        if (c.nameTakenMeanwhile) {
            EXPECT_EQ(readFile(dst("big.bin")), "someone else's");
            EXPECT_EQ(failedPaths(result), QStringList{src("big.bin")});
        } else {
            EXPECT_TRUE(result.failures.empty());
            EXPECT_TRUE(readFile(dst("big.bin")) == data);
            EXPECT_EQ(lstatOf(dst("big.bin")).st_mtim.tv_sec,
                      lstatOf(src("big.bin")).st_mtim.tv_sec);
        }
        // No temporary entry is left behind.
        EXPECT_EQ(QDir(dst_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{"big.bin", "tree"}));
    }
}

TEST_F(CopyTest, FailuresAreListedOnceAtTheEndAndTheRestIsCopied) {
    writeFile(src("a.txt"), "a");
    writeFile(src("tree/bad1.txt"), "b1");
    writeFile(src("tree/good.txt"), "g");
    writeFile(src("tree/bad2.txt"), "b2");
    hook_ = [](IoStep step, const QString& path) {
        return step == IoStep::OpenSource && path.contains("bad") ? EACCES : 0;
    };
    const OperationResult result = copy({"a.txt", "tree"});
    EXPECT_TRUE(result.aborted);
    QStringList failed = failedPaths(result);
    failed.sort();
    EXPECT_EQ(failed, (QStringList{src("tree/bad1.txt"), src("tree/bad2.txt")}));
    for (const OperationFailure& f : result.failures) {
        EXPECT_EQ(f.reason, "Permission denied");
    }
    ASSERT_EQ(ui_.failureLists.size(), 1u);
    EXPECT_EQ(ui_.failureLists[0].size(), 2u);
    EXPECT_EQ(readFile(dst("tree/good.txt")), "g");
    EXPECT_EQ(readFile(dst("a.txt")), "a");
    EXPECT_FALSE(entryExists(dst("tree/bad1.txt")));
    EXPECT_EQ(ui_.finishedCount, 1);
}

TEST_F(CopyTest, CancelStopsAndRemovesThePartialFile) {
    writeFile(src("1-small.txt"), "s");
    writeFile(src("2-big.bin"), patterned(20 << 20));
    writeFile(src("3-late.txt"), "l");
    int chunks = 0;
    hook_ = [&](IoStep step, const QString& path) {
        if (step == IoStep::CopyChunk && path.endsWith("2-big.bin") && ++chunks == 2) {
            ui_.cancel = true;
        }
        return 0;
    };
    const OperationResult result = copy({"1-small.txt", "2-big.bin", "3-late.txt"});
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.aborted);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_TRUE(ui_.failureLists.empty());
    EXPECT_EQ(readFile(dst("1-small.txt")), "s");
    EXPECT_FALSE(entryExists(dst("2-big.bin")));
    EXPECT_FALSE(entryExists(dst("3-late.txt")));
}

TEST_F(CopyTest, StopFlagCancelsLikeTheCancelButton) {
    writeFile(src("a.txt"), "a");
    std::atomic<bool> stop{true};
    FileOperation op(ui_);
    op.setStopFlag(&stop);
    const OperationResult result = op.copy(itemsOf({src("a.txt")}), dst_);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(entryExists(dst("a.txt")));
}

TEST_F(CopyTest, SparseFileKeepsItsHoles) {
    const QString path = src("sparse.img");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(64 << 20));
        ASSERT_TRUE(f.seek(32 << 20));
        f.write(QByteArray(8192, 'D'));
    }
    if (lstatOf(path).st_blocks * 512 >= (64 << 20)) {
        GTEST_SKIP() << "this file system does not keep holes";
    }
    const OperationResult result = copy({"sparse.img"});
    EXPECT_FALSE(result.aborted);
    EXPECT_EQ(readFile(dst("sparse.img")), readFile(path));
    EXPECT_LT(lstatOf(dst("sparse.img")).st_blocks * 512, 4 << 20);
}

TEST_F(CopyTest, LargeFileInManyChunksIsExact) {
    const QByteArray data = patterned((17 << 20) + 12345);
    writeFile(src("large.bin"), data);
    const OperationResult result = copy({"large.bin"});
    EXPECT_FALSE(result.aborted);
    EXPECT_EQ(readFile(dst("large.bin")), data);
    EXPECT_EQ(ui_.lastProgress.bytesTotal, std::uint64_t(data.size()));
    EXPECT_EQ(ui_.lastProgress.kind, OperationKind::Copy);
    EXPECT_EQ(ui_.startedKinds, std::vector<OperationKind>{OperationKind::Copy});
    EXPECT_EQ(ui_.finishedCount, 1);
}

TEST_F(CopyTest, MissingDestinationDoesNothingAndSaysSo) {
    writeFile(src("a.txt"), "a");
    const QString missing = tmp_.path() + "/missing";
    const OperationResult result = copy({"a.txt"}, missing);
    EXPECT_TRUE(result.destinationMissing);
    EXPECT_TRUE(result.aborted);
    EXPECT_EQ(failedPaths(result), QStringList{missing});
    EXPECT_EQ(result.failures[0].reason, "No such file or directory");
    EXPECT_EQ(ui_.failureLists.size(), 1u);
    EXPECT_FALSE(entryExists(missing));
}

TEST_F(CopyTest, SourceThatVanishedIsListed) {
    writeFile(src("a.txt"), "a");
    writeFile(src("b.txt"), "b");
    const ItemSet items = itemsOf({src("a.txt"), src("b.txt")});
    ASSERT_TRUE(QFile::remove(src("a.txt")));
    FileOperation op(ui_);
    const OperationResult result = op.copy(items, dst_);
    EXPECT_EQ(failedPaths(result), QStringList{src("a.txt")});
    EXPECT_EQ(readFile(dst("b.txt")), "b");
}

} // namespace
