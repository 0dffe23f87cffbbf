// Unix permissions, owner and group in the attribute dialog: on the item, with the attribute
// bits in an order that keeps the item writable while the stored bits need it, and for a folder
// on everything inside it, all or nothing.
#include "fileops/attributechange.h"
#include "fileops/attributeeditor.h"
#include "fileops/permissiontree.h"
#include "platform/accounts.h"
#include "platform/attributes.h"
#include "support/filetrees.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds what the tests compare for one item: the mode without its file type, the owner and the
// group.
struct Node {
    mode_t mode;
    uid_t uid;
    gid_t gid;
};

// Uses lstat, so a symbolic link reports its own owner and not that of its target. The mask 07777
// keeps the permission bits with setuid, setgid and sticky, and drops the file type. If lstat
// fails, the failure is recorded and an all-zero Node comes back, because st starts zeroed.
Node nodeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return {st.st_mode & 07777, st.st_uid, st.st_gid};
}

// A failed ASSERT leaves only this helper, so the calling test carries on with the old mode.
// Unlike nodeOf, chmod follows a link.
void chmodTo(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

class PermissionsTest : public ::testing::Test {
protected:
    // Builds top/a.txt, top/sub/b.txt and top/sub/deeper/c.txt, and a link in top/sub to a file
    // beside top. The tests' expected modes all start from the ones set here.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path() + "/top";
        ASSERT_TRUE(QDir().mkpath(root_ + "/sub/deeper"));
        for (const char* name : {"/a.txt", "/sub/b.txt", "/sub/deeper/c.txt"}) {
            QFile f(root_ + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QFile outside(dir_.path() + "/outside.txt");
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.close();
        // The target lies outside root_, so a walk that followed the link would reach a file the
        // request never covered.
        ASSERT_EQ(::symlink(QFile::encodeName(dir_.path() + "/outside.txt").constData(),
                            QFile::encodeName(root_ + "/sub/link").constData()),
                  0);
        // Modes are set outright because the umask shapes what mkpath and open create, while the
        // tests calculate from exactly 0755 and 0644.
        for (const char* name : {"", "/sub", "/sub/deeper"}) {
            chmodTo(root_ + name, 0755);
        }
        for (const char* name : {"/a.txt", "/sub/b.txt", "/sub/deeper/c.txt"}) {
            chmodTo(root_ + name, 0644);
        }
        chmodTo(dir_.path() + "/outside.txt", 0600);
    }
    // This body runs before dir_ is destroyed, so QTemporaryDir finds the folders open when it
    // removes them. Outer folders come first, since reaching an inner one needs search permission
    // on those above it.
    ~PermissionsTest() override {
        // What a failed test left closed must not keep the folder from going.
        for (const char* name : {"", "/sub", "/sub/deeper"}) {
            ::chmod(QFile::encodeName(root_ + name).constData(), 0755);
        }
    }
    // Keys are paths relative to root_, with "" for the folder itself; "outside" is the file the
    // link leads to.
    std::map<QString, Node> snapshot() const {
        std::map<QString, Node> nodes;
        for (const char* name : {"", "/a.txt", "/sub", "/sub/b.txt", "/sub/deeper",
                                 "/sub/deeper/c.txt", "/sub/link"}) {
            nodes[name] = nodeOf(root_ + name);
        }
        nodes["outside"] = nodeOf(dir_.path() + "/outside.txt");
        return nodes;
    }

    QTemporaryDir dir_;
    QString root_;
};

TEST_F(PermissionsTest, TheChangedBitsOwnerAndGroupReachEverythingInsideButLinks) {
    const bool administrator = platform::Accounts::mayChangeOwner();
    AttributeRequest request;
    request.path = root_;
    // Equal old and new bits ask for no attribute change, which leaves permissions, group and
    // perhaps owner as the whole request.
    request.change.oldBits = request.change.newBits = *AttributeEditor::read(root_);
    request.change.permissions = 0751; // group loses write... it had none; others lose read
    // An ordinary user may hand a file only to a group they belong to, so their own group is used.
    // An administrator gets ids unlike the current ones; chown takes plain numbers, so no such
    // account has to exist.
    request.change.group = administrator ? 4321u : unsigned(::getegid());
    if (administrator) {
        request.change.owner = 1234u;
    }
    request.recursive = true;
    // The items inside get the difference between the two modes, not the new mode. From 0755 to
    // 0751 no bit is gained and 04 is lost, so set is 0 and clear is 04.
    request.inside =
        AttributeRequest::insideChange(0755, 0751, request.change.owner, request.change.group);
    EXPECT_EQ(request.inside.set, 0u);
    EXPECT_EQ(request.inside.clear, 04u);
    const auto before = snapshot();
    const AttributeOutcome outcome = AttributeChange::apply(request);
    ASSERT_EQ(outcome.error, 0) << outcome.failedPath.toStdString();
    const auto after = snapshot();
    EXPECT_EQ(after.at("").mode, 0751u);
    EXPECT_EQ(after.at("/sub").mode, 0751u);
    EXPECT_EQ(after.at("/sub/deeper").mode, 0751u);
    // 0644 without 04 is 0640. Had the folder's 0751 been copied, the file would have become
    // executable.
    EXPECT_EQ(after.at("/a.txt").mode, 0640u);
    EXPECT_EQ(after.at("/sub/deeper/c.txt").mode, 0640u);
    for (const char* name : {"", "/a.txt", "/sub", "/sub/deeper/c.txt"}) {
        EXPECT_EQ(after.at(name).gid, gid_t(*request.change.group)) << name;
        if (administrator) {
            EXPECT_EQ(after.at(name).uid, 1234u) << name;
        }
    }
    // The link and what it leads to are left alone.
    EXPECT_EQ(after.at("/sub/link").uid, before.at("/sub/link").uid);
    EXPECT_EQ(after.at("outside").mode, 0600u);
    EXPECT_EQ(after.at("outside").uid, before.at("outside").uid);
}

// Without the box, only the folder changes; the bits it did not change are not forced on the
// items inside (a file's own execute bit stays).
TEST_F(PermissionsTest, OnlyTheFolderUnlessAskedAndOnlyTheChangedBits) {
    // Gives one file execute bits, so that a mode forced on it would show.
    chmodTo(root_ + "/a.txt", 0755);
    AttributeRequest request;
    request.path = root_;
    request.change.oldBits = request.change.newBits = *AttributeEditor::read(root_);
    request.change.permissions = 0700;
    // recursive has not been set yet, so /sub must still have its 0755 afterwards.
    ASSERT_EQ(AttributeChange::apply(request).error, 0);
    EXPECT_EQ(nodeOf(root_).mode, 0700u);
    EXPECT_EQ(nodeOf(root_ + "/sub").mode, 0755u);

    request.change.permissions = 0770;
    request.recursive = true;
    // From 0700 to 0770 the group gains 070 and nothing is lost. Added to what each item has, 0755
    // becomes 0775 and 0644 becomes 0674; no owner or group is passed.
    request.inside = AttributeRequest::insideChange(0700, 0770, std::nullopt, std::nullopt);
    ASSERT_EQ(AttributeChange::apply(request).error, 0);
    EXPECT_EQ(nodeOf(root_ + "/a.txt").mode, 0775u);
    EXPECT_EQ(nodeOf(root_ + "/sub/b.txt").mode, 0674u);
    EXPECT_EQ(nodeOf(root_ + "/sub").mode, 0775u);
}

// An item inside that cannot be changed (the immutable flag binds even the administrator):
// everything changed before it, the folder itself included, goes back; the item is named.
TEST_F(PermissionsTest, AnItemThatCannotBeChangedPutsEverythingBack) {
    // The item that refuses is the deepest file, with folders above it that the change also
    // covers. Setting the flag needs privilege and a file system that supports it, hence the skip.
    filetrees::Immutable stuck(root_ + "/sub/deeper/c.txt");
    if (!stuck.ok()) {
        GTEST_SKIP() << "no immutable flag on this file system";
    }
    const auto before = snapshot();
    AttributeRequest request;
    request.path = root_;
    request.change.oldBits = *AttributeEditor::read(root_);
    request.change.newBits = request.change.oldBits;
    request.change.permissions = 0700;
    request.recursive = true;
    // Clears 055, which would turn 0755 into 0700 and 0644 into 0600. Each file and folder in the
    // tree would look different, so one that was not put back is noticed.
    request.inside = AttributeRequest::insideChange(0755, 0700, std::nullopt, std::nullopt);
    const AttributeOutcome outcome = AttributeChange::apply(request);
    EXPECT_EQ(outcome.error, EPERM);
    EXPECT_EQ(outcome.failedPath, root_ + "/sub/deeper/c.txt");
    const auto after = snapshot();
    for (const auto& [name, node] : before) {
        EXPECT_EQ(after.at(name).mode, node.mode) << name.toStdString();
        EXPECT_EQ(after.at(name).uid, node.uid) << name.toStdString();
    }
}

// The stop is requested before the walk starts, so the result does not depend on timing. Clearing
// 0077 would alter each file and folder under root_, yet the modes must match the first snapshot.
TEST_F(PermissionsTest, AStopPutsBackWhatWasChanged) {
    const auto before = snapshot();
    platform::StopToken stop;
    stop.requestStop();
    PermissionTree::Change change;
    change.clear = 0077;
    const PermissionTree::Result result = PermissionTree::apply(root_, change, stop);
    EXPECT_EQ(result.error, ECANCELED);
    const auto after = snapshot();
    for (const auto& [name, node] : before) {
        EXPECT_EQ(after.at(name).mode, node.mode) << name.toStdString();
    }
}

// Read-only stands for the owner's write bit: given as permissions the stored bits still go
// while the item may be written, in either direction.
TEST_F(PermissionsTest, PermissionsAndStoredBitsInTheOrderThatWorks) {
    const QString file = root_ + "/a.txt";
    // Serves as a probe for user extended attributes and also gives the file known stored bits to
    // start from.
    if (platform::writeStoredAttributes(file, platform::AttrArchive) != 0) {
        GTEST_SKIP() << "no user extended attributes here";
    }
    const std::uint32_t plain = *AttributeEditor::read(file);
    AttributeEditor::Change change;
    // Towards read-only the hidden bit has to be stored first: once the mode is 0444, an ordinary
    // owner can no longer write a user extended attribute.
    change.oldBits = plain;
    change.newBits = plain | platform::AttrHidden | platform::AttrReadOnly;
    change.permissions = 0444;
    ASSERT_EQ(AttributeEditor::apply(file, change), 0);
    EXPECT_EQ(nodeOf(file).mode, 0444u);
    EXPECT_EQ(platform::readStoredAttributes(file) & platform::AttrHidden,
              std::int64_t(platform::AttrHidden));

    // On the way back the order turns round: 0444 must become 0640 before the hidden bit can be
    // removed.
    change.oldBits = change.newBits;
    change.newBits = plain;
    change.permissions = 0640;
    ASSERT_EQ(AttributeEditor::apply(file, change), 0);
    EXPECT_EQ(nodeOf(file).mode, 0640u);
    EXPECT_EQ(platform::readStoredAttributes(file) & platform::AttrHidden, 0);
}

TEST(Accounts, NamesAndWhoMayBeChosen) {
    EXPECT_EQ(platform::Accounts::userName(0), "root");
    EXPECT_EQ(platform::Accounts::groupName(0), "root");
    // An id without an account is shown as its number. This one is above 2147483647, so treating
    // it as signed would print a negative value.
    EXPECT_EQ(platform::Accounts::userName(4000000001u), "4000000001");
    const std::vector<platform::Account> groups = platform::Accounts::assignableGroups();
    // A user may always give files to their own effective group, so it has to be on offer whoever
    // runs the test.
    EXPECT_TRUE(std::any_of(groups.begin(), groups.end(), [](const platform::Account& a) {
        return a.id == unsigned(::getegid());
    }));
    // The list of owners is empty exactly when the user may not change owners.
    EXPECT_EQ(platform::Accounts::assignableOwners().empty(),
              !platform::Accounts::mayChangeOwner());
}

} // namespace
