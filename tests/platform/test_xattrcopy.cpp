// Copying extended attributes, owners, ACLs and modes between open files.
#include "platform/xattrcopy.h"
#include "support/acls.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::map<std::string, std::string> attributesOf(int fd) {
    std::map<std::string, std::string> out;
    char list[65536];
    const ssize_t n = ::flistxattr(fd, list, sizeof list);
    for (const char* name = list; n > 0 && name < list + n; name += std::strlen(name) + 1) {
        std::string value(70000, '\0');
        const ssize_t length = ::fgetxattr(fd, name, value.data(), value.size());
        if (length >= 0) {
            value.resize(std::size_t(length));
            out[name] = value;
        }
    }
    return out;
}

// Runs in the usual temporary folder and, where there is one, on tmpfs, which takes far
// larger attribute values than one ext4 block.
class XattrCopyTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const QString base = QString::fromLatin1(GetParam());
        if (!base.isEmpty() && !QFileInfo(base).isWritable()) {
            GTEST_SKIP() << GetParam() << " is not available";
        }
        dir = base.isEmpty() ? std::make_unique<QTemporaryDir>()
                             : std::make_unique<QTemporaryDir>(base + "/tandrel-test-XXXXXX");
        ASSERT_TRUE(dir->isValid());
        from = std::make_unique<Fd>(open("from"));
        to = std::make_unique<Fd>(open("to"));
        ASSERT_GE(from->get(), 0);
        ASSERT_GE(to->get(), 0);
        if (::fsetxattr(from->get(), "user.probe", "1", 1, 0) != 0) {
            GTEST_SKIP() << "this file system takes no user extended attributes";
        }
        ::fremovexattr(from->get(), "user.probe");
    }

    int open(const char* name) const {
        return ::open(QFile::encodeName(dir->filePath(QString::fromLatin1(name))).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Fd> from;
    std::unique_ptr<Fd> to;
};

TEST_P(XattrCopyTest, CopiesEveryUserAttribute) {
    std::map<std::string, std::string> expected = {
        {"user.DOSATTRIB", "0x22"},
        {"user.empty", ""},
    };
    // Enough names that the list does not fit the first list buffer.
    for (int i = 0; i < 30; ++i) {
        expected["user.some.rather.long.attribute.name." + std::to_string(i)] = std::to_string(i);
    }
    for (const auto& [name, value] : expected) {
        ASSERT_EQ(::fsetxattr(from->get(), name.c_str(), value.data(), value.size(), 0), 0) << name;
    }
    // A value beyond the first value buffer, where the file system can hold one.
    const std::string large(20000, 'v');
    if (::fsetxattr(from->get(), "user.large", large.data(), large.size(), 0) == 0) {
        expected["user.large"] = large;
    }
    // Trusted ones go along where the process may read them (root), as with `cp -a`.
    const bool trusted = ::fsetxattr(from->get(), "trusted.kept", "t", 1, 0) == 0;

    ASSERT_EQ(::fsetxattr(to->get(), "user.DOSATTRIB", "0x1", 3, 0), 0);
    EXPECT_EQ(platform::copyExtendedAttributes(from->get(), to->get()), 0);

    auto copied = attributesOf(to->get());
    if (trusted) {
        EXPECT_EQ(copied["trusted.kept"], "t");
    }
    std::erase_if(copied, [](const auto& item) { return item.first.rfind("user.", 0) != 0; });
    EXPECT_EQ(copied, expected);
}

TEST_P(XattrCopyTest, NothingToCopyAndTargetsWithoutSupport) {
    // A source without attributes leaves the target as it is.
    ASSERT_EQ(::fsetxattr(to->get(), "user.own", "mine", 4, 0), 0);
    EXPECT_EQ(platform::copyExtendedAttributes(from->get(), to->get()), 0);
    EXPECT_EQ(attributesOf(to->get())["user.own"], "mine");

    ASSERT_EQ(::fsetxattr(from->get(), "user.DOSATTRIB", "0x20", 4, 0), 0);

    // A target file system without extended attributes (procfs) is not an error.
    const Fd noSupport(::open("/proc/self/comm", O_WRONLY | O_CLOEXEC));
    if (noSupport.get() >= 0 && ::fsetxattr(noSupport.get(), "user.x", "1", 1, 0) != 0 &&
        (errno == ENOTSUP || errno == EOPNOTSUPP)) {
        EXPECT_EQ(platform::copyExtendedAttributes(from->get(), noSupport.get()), 0);
    }

    // A target that refuses for another reason reports it: user attributes belong to
    // files and folders only.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const Fd readEnd(pipeFds[0]);
    const Fd writeEnd(pipeFds[1]);
    EXPECT_EQ(platform::copyExtendedAttributes(from->get(), writeEnd.get()), EPERM);

    // A closed source is an error, not an empty list.
    EXPECT_EQ(platform::copyExtendedAttributes(-1, to->get()), EBADF);
}

// A file denied to another user through its ACL stays denied in its copy: the ACL, the
// owner and the exact mode go along, set-ID bits included where the owner is the source's.
TEST_P(XattrCopyTest, OwnerAclAndExactModeGoAlong) {
    if (!acls::toolsPresent() || ::geteuid() != 0) {
        GTEST_SKIP() << "needs setfacl and getfacl, and root to give files away";
    }
    const QString source = dir->filePath("from");
    ASSERT_EQ(::fchown(from->get(), 1234, 2345), 0);
    ASSERT_EQ(::fchmod(from->get(), 0644), 0);
    if (!acls::set(source, "u:65534:---,g::r-x,m::r-x")) {
        GTEST_SKIP() << "this file system takes no ACLs";
    }
    ASSERT_EQ(::fchmod(from->get(), 04754), 0);
    ASSERT_FALSE(acls::ordinaryUserCanRead(source));

    ASSERT_EQ(platform::copyMetadata(from->get(), to->get()), 0);

    const QString target = dir->filePath("to");
    struct stat st;
    ASSERT_EQ(::fstat(to->get(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
    EXPECT_EQ(st.st_mode & 07777, 04754u);
    EXPECT_EQ(acls::of(target), acls::of(source));
    EXPECT_TRUE(acls::of(target).contains("user:65534:---"));
    EXPECT_FALSE(acls::ordinaryUserCanRead(target));
}

// The target may have inherited an ACL from its folder's default ACL; a source without one
// leaves none. A folder's default ACL goes along.
TEST_P(XattrCopyTest, InheritedAclGoesAndFolderDefaultsComeAlong) {
    if (!acls::toolsPresent()) {
        GTEST_SKIP() << "needs setfacl and getfacl";
    }
    const QString shared = dir->filePath("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    if (!acls::set(shared, "u:65534:rwx", true)) {
        GTEST_SKIP() << "this file system takes no ACLs";
    }
    const Fd inherited(
        ::open(QFile::encodeName(shared + "/new").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    ASSERT_GE(inherited.get(), 0);
    ASSERT_TRUE(acls::of(shared + "/new").contains("user:65534:rw"));
    ASSERT_EQ(::fchmod(from->get(), 0600), 0);

    ASSERT_EQ(platform::copyOwnerAndAccess(from->get(), inherited.get()), 0);
    EXPECT_EQ(acls::of(shared + "/new"), acls::of(dir->filePath("from")));
    EXPECT_FALSE(acls::ordinaryUserCanRead(shared + "/new"));
    struct stat st;
    ASSERT_EQ(::fstat(inherited.get(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    const QString folderCopy = dir->filePath("copy");
    ASSERT_TRUE(QDir().mkpath(folderCopy));
    const Fd sharedFd(::open(QFile::encodeName(shared).constData(), O_RDONLY | O_CLOEXEC));
    const Fd copyFd(::open(QFile::encodeName(folderCopy).constData(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(platform::copyOwnerAndAccess(sharedFd.get(), copyFd.get()), 0);
    EXPECT_EQ(acls::of(folderCopy), acls::of(shared));
    EXPECT_TRUE(acls::of(folderCopy).contains("default:user:65534:rwx"));
}

INSTANTIATE_TEST_SUITE_P(Folders, XattrCopyTest, ::testing::Values("", "/dev/shm"),
                         [](const auto& info) {
                             return std::string(info.param[0] ? "Shm" : "TempFolder");
                         });

} // namespace
