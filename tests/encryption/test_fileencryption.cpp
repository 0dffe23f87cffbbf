// Encrypting files in place: the format, round trips, the fixture written by an earlier build,
// and the replacement that never leaves a half-transformed file.
#include "crypto/keyderivation.h"
#include "crypto/vxaestwo.h"
#include "encryption/encryptedformat.h"
#include "encryption/fileencryption.h"
#include "encryption/passwordverifier.h"
#include "platform/interfacelanguage.h"
#include "platform/openforwriting.h"
#include "platform/path.h"
#include "platform/replacementfile.h"
#include "platform/xattrcopy.h"
#include "support/acls.h"
#include "support/childprogress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using encryption::FileEncryption;

namespace {

QByteArray pattern(qsizetype n, int seed = 1) {
    QByteArray data(n, Qt::Uninitialized);
    char* p = data.data();
    std::uint32_t x = 0x9E3779B9u * std::uint32_t(seed);
    for (qsizetype i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        p[i] = char(x >> 24);
    }
    return data;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

QStringList leftoverTemporaries(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".*.tandrel-*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

QString keyText(const QString& password) {
    return FileEncryption::keyTextFor(password);
}

// The format computed in one piece, straight from the cipher: CBC with IV = E(0) over the
// full blocks, the first tail byte kept, the others xored with E(0).
QByteArray referenceEncrypt(const QByteArray& plain, const QString& password) {
    const QByteArray text = keyText(password).toLatin1();
    const auto key = crypto::KeyFromText(std::string_view(text.constData(), text.size()));
    crypto::VxAESTwo cipher;
    cipher.init(key.data(), key.size());
    std::uint8_t e0[16] = {};
    cipher.encryptBlock(e0, e0);
    QByteArray out = plain;
    auto* p = reinterpret_cast<std::uint8_t*>(out.data());
    std::uint8_t prev[16];
    std::memcpy(prev, e0, 16);
    const qsizetype full = out.size() / 16 * 16;
    for (qsizetype b = 0; b < full; b += 16) {
        for (int i = 0; i < 16; ++i) {
            p[b + i] ^= prev[i];
        }
        cipher.encryptBlock(p + b, p + b);
        std::memcpy(prev, p + b, 16);
    }
    for (qsizetype j = 1; full + j < out.size(); ++j) {
        p[full + j] ^= e0[j];
    }
    return out;
}

class FileEncryptionTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(FileEncryptionTest, RoundTripsAndFollowsTheFormat) {
    const qsizetype lengths[] = {0, 1, 2, 15, 16, 17, 8191, 8192, 8193, 16 * 600 + 7, 100000};
    FileEncryption encryption(keyText(QStringLiteral("correct horse")));
    for (qsizetype n : lengths) {
        SCOPED_TRACE(n);
        const QString file = path(QStringLiteral("f%1.bin").arg(n));
        const QByteArray plain = pattern(n, int(n) + 3);
        writeAll(file, plain);

        std::int64_t reported = 0;
        int pieces = 0;
        ASSERT_TRUE(encryption.EncryptFileInPlace(file, [&](std::int64_t bytes) {
            reported += bytes;
            ++pieces;
        }));
        const QByteArray encrypted = readAll(file);
        EXPECT_EQ(encrypted, referenceEncrypt(plain, QStringLiteral("correct horse")));
        EXPECT_EQ(reported, n);
        EXPECT_EQ(pieces, n / 8192 + 1);
        if (n < 2) {
            EXPECT_EQ(encrypted, plain);
        } else if (n >= 16) {
            EXPECT_NE(encrypted.left(16), plain.left(16));
        }
        if (n % 16 != 0) {
            EXPECT_EQ(encrypted[n / 16 * 16], plain[n / 16 * 16]) << "first tail byte kept";
        }

        ASSERT_TRUE(encryption.DecryptFileInPlace(file));
        EXPECT_EQ(readAll(file), plain);
    }
    EXPECT_TRUE(leftoverTemporaries(dir.path()).isEmpty());
}

TEST_F(FileEncryptionTest, SeventeenBytesChangeOnlyTheFullBlock) {
    const QString file = path(QStringLiteral("seventeen"));
    const QByteArray plain = pattern(17);
    writeAll(file, plain);
    ASSERT_TRUE(FileEncryption(keyText(QStringLiteral("secret"))).EncryptFileInPlace(file));
    const QByteArray encrypted = readAll(file);
    ASSERT_EQ(encrypted.size(), 17);
    // A block cipher output may match its input in single bytes, so the block is compared
    // whole.
    EXPECT_NE(encrypted.left(16), plain.left(16));
    EXPECT_EQ(encrypted, referenceEncrypt(plain, QStringLiteral("secret")));
    EXPECT_EQ(encrypted[16], plain[16]);
}

TEST_F(FileEncryptionTest, SamePrefixSameStartDifferentPasswordsDiffer) {
    const QByteArray prefix = pattern(16, 7);
    const QString a = path(QStringLiteral("a")), b = path(QStringLiteral("b")),
                  c = path(QStringLiteral("c"));
    writeAll(a, prefix + pattern(40, 8));
    writeAll(b, prefix + pattern(40, 9));
    writeAll(c, prefix + pattern(40, 8));
    FileEncryption one(keyText(QStringLiteral("password-one")));
    FileEncryption two(keyText(QStringLiteral("password-two")));
    ASSERT_TRUE(one.EncryptFileInPlace(a));
    ASSERT_TRUE(one.EncryptFileInPlace(b));
    ASSERT_TRUE(two.EncryptFileInPlace(c));
    EXPECT_EQ(readAll(a).left(16), readAll(b).left(16));
    EXPECT_NE(readAll(a), readAll(c));

    // The password check kept beside the file refuses the wrong password.
    const QByteArray encrypted = readAll(a);
    EXPECT_EQ(two.DecryptFileInPlace(a).outcome, FileEncryption::Outcome::WrongPassword);
    EXPECT_EQ(readAll(a), encrypted);
}

// The fixture was encrypted by an earlier build: the committed tables, start value and key
// byte order must still give the same file.
TEST_F(FileEncryptionTest, DecryptsTheCommittedFixture) {
    const QString data = QStringLiteral(TANDREL_TEST_DATA "/crypto/");
    const QByteArray plain = readAll(data + QStringLiteral("plain-8213.txt"));
    const QByteArray encrypted = readAll(data + QStringLiteral("encrypted-8213.bin"));
    ASSERT_EQ(plain.size(), 8213);
    ASSERT_EQ(encrypted.size(), 8213);
    // Pinned here as well, so the fixture cannot be rewritten along with a changed cipher.
    EXPECT_EQ(encrypted.left(16).toHex(), "db1f57fc56b51f4467fb98874ca5387e");
    EXPECT_EQ(encrypted.right(5).toHex(), "35bfdeccac");
    const QString password = QString::fromUtf8("Fixture password ő");
    EXPECT_EQ(referenceEncrypt(plain, password), encrypted);
    FileEncryption encryption(keyText(password));

    const QString file = path(QStringLiteral("fixture"));
    writeAll(file, encrypted);
    // Encrypted before password checks existed: decrypted only when allowed.
    EXPECT_EQ(encryption.DecryptFileInPlace(file).outcome, FileEncryption::Outcome::Unchecked);
    EXPECT_EQ(readAll(file), encrypted);
    ASSERT_TRUE(encryption.DecryptFileInPlace(file, {}, true));
    EXPECT_EQ(readAll(file), plain);
    ASSERT_TRUE(encryption.EncryptFileInPlace(file));
    EXPECT_EQ(readAll(file), encrypted);
}

TEST_F(FileEncryptionTest, KeepsModeOwnerAndLinks) {
    FileEncryption encryption(keyText(QStringLiteral("keep-it")));
    const QByteArray plain = pattern(1000);

    const QString file = path(QStringLiteral("script.sh"));
    writeAll(file, plain);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0750), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    }
    ASSERT_TRUE(encryption.EncryptFileInPlace(file));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    if (geteuid() == 0) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }

    // Through a symbolic link: the target is transformed, the link stays a link.
    const QString target = path(QStringLiteral("target"));
    const QString link = path(QStringLiteral("link"));
    writeAll(target, plain);
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(encryption.EncryptFileInPlace(link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_NE(readAll(target), plain);
    ASSERT_TRUE(encryption.DecryptFileInPlace(link));
    EXPECT_EQ(readAll(target), plain);
}

TEST_F(FileEncryptionTest, RefusesWhatCannotBeReplacedSafely) {
    FileEncryption encryption(keyText(QStringLiteral("refuse")));
    const QByteArray plain = pattern(500);

    // A second hard link would keep the old content under the other name.
    const QString file = path(QStringLiteral("linked"));
    writeAll(file, plain);
    ASSERT_EQ(::link(QFile::encodeName(file).constData(),
                     QFile::encodeName(path(QStringLiteral("linked2"))).constData()),
              0);
    auto result = encryption.EncryptFileInPlace(file);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.reason.contains(QStringLiteral("hard links")));
    EXPECT_EQ(readAll(file), plain);
    // The reason in the Hungarian interface.
    platform::InterfaceLanguage::apply(false);
    result = encryption.EncryptFileInPlace(file);
    EXPECT_EQ(
        result.reason,
        QString::fromUtf8("A fájlnak több merev hivatkozása van. A fájl változatlan maradt."));
    platform::InterfaceLanguage::apply(true);

    result = encryption.EncryptFileInPlace(path(QStringLiteral("missing")));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.reason, qt_error_string(ENOENT));

    result = encryption.EncryptFileInPlace(dir.path());
    EXPECT_FALSE(result.ok());

    EXPECT_TRUE(encryption.EncryptFileInPlace(QString()).ok()) << "an empty path does nothing";
    EXPECT_TRUE(leftoverTemporaries(dir.path()).isEmpty());
    EXPECT_EQ(FileEncryption::failureCaption(QStringLiteral("/a/b"), QStringLiteral("Why"), false),
              QStringLiteral("/a/b Why"));
    EXPECT_EQ(FileEncryption::failureCaption(QStringLiteral("/a/b"), QStringLiteral("Why"), true),
              QStringLiteral("/a/b  Why"));
}

TEST_F(FileEncryptionTest, MetadataCopyRunsBeforeTheReplacement) {
    const QString file = path(QStringLiteral("attributes"));
    const QByteArray plain = pattern(100);
    writeAll(file, plain);
    FileEncryption encryption(keyText(QStringLiteral("metadata")));

    int calls = 0;
    encryption.setMetadataCopy([&](int from, int to) {
        ++calls;
        struct stat a {
        }, b{};
        EXPECT_EQ(::fstat(from, &a), 0);
        EXPECT_EQ(::fstat(to, &b), 0);
        EXPECT_NE(a.st_ino, b.st_ino);
        return 0;
    });
    ASSERT_TRUE(encryption.EncryptFileInPlace(file));
    EXPECT_EQ(calls, 1);

    const QByteArray encrypted = readAll(file);
    encryption.setMetadataCopy([](int, int) { return ENOTSUP; });
    const auto result = encryption.DecryptFileInPlace(file);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.reason.startsWith(QStringLiteral("Cannot keep the file's attributes")));
    EXPECT_EQ(readAll(file), encrypted);
    EXPECT_TRUE(leftoverTemporaries(dir.path()).isEmpty());
}

// Whether the folder's file system keeps user extended attributes.
bool keepsUserAttributes(const QString& folder) {
    const QString probe = folder + QStringLiteral("/.xattr-probe");
    writeAll(probe, "x");
    const bool keeps =
        ::setxattr(QFile::encodeName(probe).constData(), "user.probe", "1", 1, 0) == 0;
    QFile::remove(probe);
    return keeps;
}

QByteArray storedCheck(const QString& file) {
    char value[512] = {};
    const ssize_t n = ::getxattr(QFile::encodeName(file).constData(),
                                 encryption::PasswordVerifier::AttributeName, value, sizeof value);
    return n < 0 ? QByteArray() : QByteArray(value, n);
}

// A wrong password must never garble a file: encrypting keeps a slow, salted hash of the key
// beside the file, and decrypting checks it first.
TEST_F(FileEncryptionTest, ThePasswordCheckRefusesAWrongPasswordAndAsksForFilesWithoutOne) {
    if (!keepsUserAttributes(dir.path())) {
        GTEST_SKIP() << "no user extended attributes here";
    }
    const QString file = path(QStringLiteral("secret.txt"));
    const QByteArray plain = pattern(5000, 3);
    writeAll(file, plain);
    FileEncryption right(keyText(QStringLiteral("right-password")));
    FileEncryption wrong(keyText(QStringLiteral("wrong-password")));
    ASSERT_TRUE(right.EncryptFileInPlace(file));
    const QByteArray encrypted = readAll(file);

    // The check is a salted PBKDF2 hash, never the key or its text.
    const QByteArray check = storedCheck(file);
    EXPECT_TRUE(check.startsWith("tandrel1$pbkdf2-sha256$600000$")) << check.constData();
    EXPECT_FALSE(check.contains(keyText(QStringLiteral("right-password")).left(32).toLatin1()));

    const auto refused = wrong.DecryptFileInPlace(file);
    EXPECT_EQ(refused.outcome, FileEncryption::Outcome::WrongPassword);
    EXPECT_TRUE(refused.reason.contains(QStringLiteral("password does not match")));
    EXPECT_EQ(readAll(file), encrypted);
    // Even when unchecked files are allowed: a check that is there must match.
    EXPECT_EQ(wrong.DecryptFileInPlace(file, {}, true).outcome,
              FileEncryption::Outcome::WrongPassword);

    ASSERT_TRUE(right.DecryptFileInPlace(file));
    EXPECT_EQ(readAll(file), plain);
    EXPECT_TRUE(storedCheck(file).isEmpty()) << "a decrypted file carries no check";
    EXPECT_EQ(FileEncryption::passwordCheckOf(file), FileEncryption::CheckState::Absent);

    // A file without a check, or with one that cannot be read, is refused unless allowed.
    EXPECT_EQ(right.DecryptFileInPlace(file).outcome, FileEncryption::Outcome::Unchecked);
    EXPECT_EQ(readAll(file), plain);
    ASSERT_TRUE(right.EncryptFileInPlace(file));
    ASSERT_EQ(::setxattr(QFile::encodeName(file).constData(),
                         encryption::PasswordVerifier::AttributeName, "garbage", 7, 0),
              0);
    EXPECT_EQ(right.DecryptFileInPlace(file).outcome, FileEncryption::Outcome::Unchecked);
    ASSERT_TRUE(right.DecryptFileInPlace(file, {}, true));
    EXPECT_EQ(readAll(file), plain);
    EXPECT_TRUE(leftoverTemporaries(dir.path()).isEmpty());
}

TEST(PasswordVerifier, MatchesOnlyItsOwnKeyAndRejectsMalformedValues) {
    std::array<std::uint8_t, 32> a{};
    std::array<std::uint8_t, 32> b{};
    b[31] = 1;
    encryption::PasswordVerifier one(a, 1000);
    encryption::PasswordVerifier other(b, 1000);
    const QByteArray value = one.value();
    EXPECT_EQ(one.value(), value) << "one salt per run";
    EXPECT_EQ(one.check(value), encryption::PasswordVerifier::Match::Matches);
    EXPECT_EQ(other.check(value), encryption::PasswordVerifier::Match::Differs);
    EXPECT_NE(other.value(), value);
    // A second object with the same key draws its own salt.
    encryption::PasswordVerifier again(a, 1000);
    EXPECT_NE(again.value(), value);
    EXPECT_EQ(again.check(value), encryption::PasswordVerifier::Match::Matches);
    const QByteArray parts = value.left(value.lastIndexOf('$'));
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("x"), parts, value + "$1",
          QByteArray("tandrel1$pbkdf2-sha256$99999999999$00$") + QByteArray(64, '0'),
          QByteArray("tandrel1$pbkdf2-sha256$0$00$") + QByteArray(64, '0')}) {
        EXPECT_EQ(one.check(bad), encryption::PasswordVerifier::Match::Unreadable)
            << bad.constData();
    }
}

// Another program writing the file would lose its writes with the rename: such a file is
// refused, before the work or when a write came in during it.
TEST_F(FileEncryptionTest, AFileAnotherProgramWritesIsLeftAlone) {
    const QString file = path(QStringLiteral("log.txt"));
    const QByteArray plain = pattern(100000, 5);
    writeAll(file, plain);
    FileEncryption encryption(keyText(QStringLiteral("held-open")));
    encryption.setHeldElsewhere(platform::openForWritingElsewhere);

    {
        const int writer = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND);
        ASSERT_GE(writer, 0);
        const auto result = encryption.EncryptFileInPlace(file);
        ::close(writer);
        EXPECT_EQ(result.outcome, FileEncryption::Outcome::Failed);
        EXPECT_TRUE(result.reason.contains(QStringLiteral("open for writing in another program")))
            << result.reason.toStdString();
        EXPECT_EQ(readAll(file), plain);
    }

    // A writer that comes and goes while the file is being read.
    bool appended = false;
    const auto result = encryption.EncryptFileInPlace(file, [&](std::int64_t) {
        if (!appended) {
            appended = true;
            QFile log(file);
            ASSERT_TRUE(log.open(QIODevice::Append));
            log.write("a late line\n");
        }
    });
    EXPECT_EQ(result.outcome, FileEncryption::Outcome::Failed);
    EXPECT_TRUE(result.reason.contains(QStringLiteral("changed by another program")))
        << result.reason.toStdString();
    EXPECT_EQ(readAll(file), plain + "a late line\n");
    EXPECT_TRUE(leftoverTemporaries(dir.path()).isEmpty());

    // Once the writer is gone the file is encrypted.
    ASSERT_TRUE(encryption.EncryptFileInPlace(file));
    EXPECT_EQ(readAll(file),
              referenceEncrypt(plain + "a late line\n", QStringLiteral("held-open")));
}

TEST_F(FileEncryptionTest, AStopLeavesTheFileInProgressUnchanged) {
    const QString file = path(QStringLiteral("big.bin"));
    const QByteArray plain = pattern(300000, 9);
    writeAll(file, plain);
    FileEncryption encryption(keyText(QStringLiteral("stop-midway")));
    platform::StopToken stop;
    encryption.setStopToken(stop);
    int pieces = 0;
    const auto result = encryption.EncryptFileInPlace(file, [&](std::int64_t) {
        if (++pieces == 3) {
            stop.requestStop();
        }
    });
    EXPECT_EQ(result.outcome, FileEncryption::Outcome::Stopped);
    EXPECT_EQ(pieces, 3);
    EXPECT_EQ(readAll(file), plain);
    EXPECT_TRUE(leftoverTemporaries(dir.path()).isEmpty());
}

// The format leaves the first byte after the last full block as it is, and scrambles a file
// shorter than one block only with a fixed stream: such files are flagged.
TEST_F(FileEncryptionTest, FilesTheFormatCannotFullyProtectAreFlagged) {
    const struct {
        qsizetype size;
        bool flagged;
    } cases[] = {{0, false}, {1, true},     {15, true},   {16, false},
                 {17, true}, {8192, false}, {8193, true}, {100000, false}};
    FileEncryption encryption(keyText(QStringLiteral("partly")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(FileEncryption::leavesPlainBytes(c.size), c.flagged);
        const QString file = path(QStringLiteral("f%1").arg(c.size));
        writeAll(file, pattern(c.size, 2));
        const auto result = encryption.EncryptFileInPlace(file);
        ASSERT_TRUE(result);
        EXPECT_EQ(result.notFullyProtected, c.flagged);
    }
}

// Who may read the file stays as it was: the ACL is kept, and the group bits are not widened
// to the ACL's mask.
TEST_F(FileEncryptionTest, KeepsTheAclAndTheExactMode) {
    if (!acls::toolsPresent()) {
        GTEST_SKIP() << "setfacl and getfacl are not installed";
    }
    const QString file = path(QStringLiteral("private.txt"));
    writeAll(file, pattern(4000, 4));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    if (!acls::set(file, QStringLiteral("u:65534:---,g::---,u:1234:rwx,m::rwx"))) {
        GTEST_SKIP() << "no POSIX ACLs here";
    }
    const QByteArray acl = acls::of(file);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    FileEncryption encryption(keyText(QStringLiteral("acl-kept")));
    encryption.setMetadataCopy(platform::copyMetadata);
    ASSERT_TRUE(encryption.EncryptFileInPlace(file));
    EXPECT_EQ(acls::of(file), acl);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_FALSE(acls::ordinaryUserCanRead(file));
}

// Makes a folder refuse new files: without write permission, or for root, immutable.
class LockedFolder {
public:
    explicit LockedFolder(const QString& folder) : path_(QFile::encodeName(folder)) {
        if (geteuid() != 0) {
            locked_ = ::chmod(path_.constData(), 0555) == 0;
            return;
        }
        const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            locked_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~LockedFolder() {
        if (geteuid() != 0) {
            ::chmod(path_.constData(), 0755);
            return;
        }
        const int fd = ::open(path_.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    bool locked() const { return locked_; }

private:
    QByteArray path_;
    bool locked_ = false;
};

TEST_F(FileEncryptionTest, FolderWithoutRoomLeavesTheFileUntouched) {
    const QString folder = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/data.bin");
    const QByteArray plain = pattern(3000);
    writeAll(file, plain);
    FileEncryption encryption(keyText(QStringLiteral("no-room")));
    {
        LockedFolder lock(folder);
        if (!lock.locked()) {
            GTEST_SKIP() << "cannot take the write right away from a folder here";
        }
        const auto result = encryption.EncryptFileInPlace(file);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.reason.startsWith(QStringLiteral("Cannot create a temporary file")))
            << result.reason.toStdString();
        EXPECT_TRUE(result.reason.endsWith(QStringLiteral("The file was left unchanged.")));
    }
    EXPECT_EQ(readAll(file), plain);
}

TEST_F(FileEncryptionTest, WriteFailureLeavesTheFileUntouched) {
    // A file-size limit below the file's size makes writing the copy fail, as a full disk
    // would.
    const QString file = path(QStringLiteral("big.bin"));
    const QByteArray plain = pattern(200000);
    writeAll(file, plain);
    FileEncryption encryption(keyText(QStringLiteral("too-big")));

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = encryption.EncryptFileInPlace(file);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.reason.contains(qt_error_string(EFBIG))) << result.reason.toStdString();
    EXPECT_EQ(readAll(file), plain);
    EXPECT_TRUE(leftoverTemporaries(dir.path()).isEmpty());
}

// Killing the process in the middle of a large file leaves it fully old (or, had the kill
// come after the rename, fully new). The child is this test program running the test below.
constexpr const char* kChildFileVariable = "TANDREL_ENCRYPT_CHILD_FILE";

TEST(FileEncryptionKillChild, EncryptOneFile) {
    const QByteArray file = qgetenv(kChildFileVariable);
    if (file.isEmpty()) {
        GTEST_SKIP() << "runs only as the child of FileEncryptionKill";
    }
    FileEncryption encryption(keyText(QStringLiteral("kill-me")));
    std::int64_t done = 0;
    const auto result = encryption.EncryptFileInPlace(QFile::decodeName(file), [&](std::int64_t n) {
        done += n;
        if (done % (1 << 20) == 0) {
            std::printf("progress %lld\n", static_cast<long long>(done));
            std::fflush(stdout);
        }
    });
    EXPECT_TRUE(result.ok());
}

TEST(FileEncryptionKill, KilledMidwayLeavesOldOrNewContent) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("large.bin"));
    constexpr qsizetype size = 32 << 20;
    const QByteArray plain = pattern(size, 42);
    writeAll(file, plain);

    // Kill after 1 MiB and after 12 MiB of the copy are written.
    QByteArray old = plain;
    for (const long long killAt : {1LL << 20, 12LL << 20}) {
        SCOPED_TRACE(killAt);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildFileVariable), file);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=FileEncryptionKillChild.EncryptOneFile")});
        ASSERT_TRUE(child.waitForStarted());
        const long long seen = testsupport::waitForProgress(child, killAt);
        ASSERT_GE(seen, killAt) << "the child ended before the kill point";
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        const QByteArray after = readAll(file);
        ASSERT_EQ(after.size(), size);
        if (after != old) {
            // Only possible when the kill came after the rename.
            EXPECT_TRUE(after == referenceEncrypt(old, QStringLiteral("kill-me")))
                << "the file is neither fully old nor fully new";
            old = after;
        }
    }

    // Where the new file has no name while it is written, the kills leave nothing behind.
    platform::ReplacementFile probe;
    ASSERT_EQ(probe.create(platform::Path::fromString(dir.filePath(QStringLiteral("probe")))), 0);
    if (probe.isUnnamed()) {
        EXPECT_TRUE(leftoverTemporaries(dir.path()).isEmpty())
            << leftoverTemporaries(dir.path()).join(QLatin1Char(' ')).toStdString();
    }
    // A leftover copy from the kills does not disturb the next run.
    ASSERT_TRUE(FileEncryption(keyText(QStringLiteral("kill-me"))).EncryptFileInPlace(file));
    const QByteArray encrypted = readAll(file);
    EXPECT_EQ(encrypted.size(), size);
    EXPECT_NE(encrypted.left(4096), old.left(4096));
    for (const QString& name : leftoverTemporaries(dir.path())) {
        EXPECT_TRUE(name.startsWith(QStringLiteral(".large.bin.tandrel-")));
    }
}

} // namespace
