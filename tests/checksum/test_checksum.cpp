// Checksum files: the nine types, the line that the checksum tools check, and the run of the
// checksum window with its skips, stops and size text.
#include "support/ziptestsupport.h"

#include "checksum/checksumfile.h"
#include "checksum/checksumrun.h"
#include "checksum/checksumtype.h"
#include "platform/interfacelanguage.h"
#include "platform/textdecoding.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace checksum;
using ziptest::readFile;
using ziptest::runTool;
using ziptest::writeFile;

namespace {

class RecordingView : public ChecksumRunView {
public:
    void progress(std::int64_t) override {
        ++pumps;
        if (stopAtPump > 0 && pumps >= stopAtPump) {
            run->cancel();
        }
    }
    void showName(const QString& path) override { names.append(path); }
    void showSize(const QString& text) override { sizes.append(text); }
    void setGauge(int files) override { gauge = files; }
    void warning(const QString& text) override { warnings.append(text); }
    void finished() override { ++finishedCount; }

    ChecksumRun* run = nullptr;
    int pumps = 0;
    int stopAtPump = 0;
    QStringList names;
    QStringList sizes;
    QStringList warnings;
    int gauge = 0;
    int finishedCount = 0;
};

// Name -> content of the files the tests check.
const std::vector<std::pair<QString, QByteArray>>& sampleFiles() {
    static const std::vector<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("report.txt"), ziptest::textBytes(3 * 1024 * 1024 + 5)},
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("ünï név.txt"), "accents and a blank"},
        {QStringLiteral("back\\slash"), "backslash"},
        {QStringLiteral("line\nbreak"), "a line feed in the name"},
    };
    return files;
}

} // namespace

TEST(ChecksumTypes, NineTypesWithTheirExtensionsAndDigests) {
    struct Expected {
        const char* caption;
        const char* extension;
        int hexLength;
    };
    const Expected expected[] = {
        {"MD5", ".md5", 32},
        {"SHA1", ".sha1", 40},
        {"SHA2", ".sha2", 64},
        {"SHA2_224", ".sha224", 56},
        {"SHA2_256", ".sha256", 64},
        {"SHA2_384", ".sha384", 96},
        {"SHA2_512", ".sha512", 128},
        {"SHA2_512_224", ".sha2_512_224", 56},
        {"SHA2_512_256", ".sha2_512_256", 64},
    };
    ASSERT_EQ(checksumTypes().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ChecksumType& type = checksumTypes()[i];
        EXPECT_EQ(type.type, static_cast<int>(i));
        EXPECT_STREQ(type.caption, expected[i].caption);
        EXPECT_STREQ(type.extension, expected[i].extension);
        EXPECT_EQ(static_cast<int>(crypto::digestSize(type.digest)) * 2, expected[i].hexLength)
            << type.extension;
    }
    EXPECT_EQ(checksumTypes()[2].digest, checksumTypes()[4].digest);
    EXPECT_STREQ(checksumType(42).extension, ".md5");
}

// Each file's checksum file passes the matching coreutils tool, run in the file's folder.
TEST(ChecksumFiles, TheChecksumToolsAcceptThem) {
    const std::pair<int, const char*> tools[] = {
        {0, "md5sum"},    {1, "sha1sum"},   {2, "sha256sum"}, {3, "sha224sum"},
        {4, "sha256sum"}, {5, "sha384sum"}, {6, "sha512sum"}};
    QTemporaryDir dir;
    QStringList names;
    for (const auto& [name, content] : sampleFiles()) {
        writeFile(dir.filePath(name), content);
        names.append(name);
    }
    for (const auto& [type, tool] : tools) {
        SCOPED_TRACE(tool);
        RecordingView view;
        ChecksumRun run(dir.path(), names, view);
        run.setType(type);
        run.start();
        EXPECT_TRUE(view.warnings.isEmpty()) << view.warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(view.finishedCount, 1);
        for (const QString& name : names) {
            const QString sumFile = name + QLatin1String(checksumType(type).extension);
            const auto check =
                runTool(QLatin1String(tool), {QStringLiteral("-c"), sumFile}, dir.path());
            EXPECT_EQ(check.exitCode, 0)
                << sumFile.toStdString() << ": " << check.output.toStdString();
        }
        const auto reference =
            runTool(QLatin1String(tool), {QStringLiteral("report.txt")}, dir.path());
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("report.txt") +
                                        QLatin1String(checksumType(type).extension))),
                  reference.output.left(reference.output.indexOf(' ')) + " *report.txt\r\n");
    }
}

// The two SHA-512 variants have no coreutils tool; openssl computes them independently.
TEST(ChecksumFiles, TruncatedSha512DigestsMatchOpenssl) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("report.txt")), sampleFiles()[0].second);
    for (const auto& [type, algorithm] :
         {std::pair{7, "-sha512-224"}, std::pair{8, "-sha512-256"}}) {
        const std::optional<QString> written =
            ChecksumFile::write(dir.filePath(QStringLiteral("report.txt")), type);
        ASSERT_TRUE(written);
        const auto reference = runTool(QStringLiteral("openssl"),
                                       {QStringLiteral("dgst"), QLatin1String(algorithm),
                                        QStringLiteral("-r"), QStringLiteral("report.txt")},
                                       dir.path());
        ASSERT_EQ(reference.exitCode, 0) << reference.output.toStdString();
        EXPECT_EQ(readFile(*written),
                  reference.output.left(reference.output.indexOf(' ')) + " *report.txt\r\n");
    }
}

TEST(ChecksumFiles, EmptyFileAndEscapedNames) {
    EXPECT_EQ(ChecksumFile::line("d41d8cd98f00b204e9800998ecf8427e", "empty"),
              QByteArray("d41d8cd98f00b204e9800998ecf8427e *empty\r\n"));
    EXPECT_EQ(ChecksumFile::line("ab", "a\\b"), QByteArray("ab *a\\b\r\n"));
    EXPECT_EQ(ChecksumFile::line("ab", "a\\b\nc"), QByteArray("\\ab *a\\\\b\\nc\r\n"));
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("empty")), QByteArray());
    EXPECT_EQ(crypto::toHex(*ChecksumFile::digestOf(dir.filePath(QStringLiteral("empty")),
                                                    crypto::DigestType::MD5)),
              "d41d8cd98f00b204e9800998ecf8427e");
}

// A checksum only reads: read-only files are summed; files gone or written by another program
// are reported and skipped.
TEST(ChecksumRun, SkipsAndReportsFilesThatCannotBeRead) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a")), "a");
    writeFile(dir.filePath(QStringLiteral("ro")), "ro");
    QFile::setPermissions(dir.filePath(QStringLiteral("ro")), QFileDevice::ReadOwner);
    writeFile(dir.filePath(QStringLiteral("busy")), "busy");
    writeFile(dir.filePath(QStringLiteral("b")), "b");
    RecordingView view;
    ChecksumRun run(dir.path(),
                    {QStringLiteral("a"), QStringLiteral("ro"), QStringLiteral("busy"),
                     QStringLiteral("gone"), QStringLiteral("b")},
                    view,
                    [](const QString& path) { return path.endsWith(QLatin1String("/busy")); });
    run.start();
    EXPECT_EQ(view.warnings,
              (QStringList{dir.filePath(QStringLiteral("busy")) +
                               QStringLiteral("\rThe file is open for writing in another program."),
                           dir.filePath(QStringLiteral("gone")) +
                               QStringLiteral("\rNo such file or directory")}));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("a.md5"))));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("b.md5"))));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("ro.md5"))),
              QByteArray("3605c251087b88216c9bca890e07ad9c *ro\r\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("busy.md5"))));
    EXPECT_EQ(view.gauge, 3);
    EXPECT_EQ(view.finishedCount, 1);
    EXPECT_EQ(view.names.size(), 5);
}

// Panel order decides: a checksum file listed after its source is summed with its new content.
TEST(ChecksumRun, AChecksumFileAfterItsSourceIsSummedAfterItIsWritten) {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("report.txt")), "report");
    writeFile(dir.filePath(QStringLiteral("report.txt.md5")), "stale");
    RecordingView view;
    ChecksumRun run(dir.path(), {QStringLiteral("report.txt"), QStringLiteral("report.txt.md5")},
                    view);
    run.start();
    const QByteArray fresh = readFile(dir.filePath(QStringLiteral("report.txt.md5")));
    EXPECT_TRUE(fresh.endsWith(" *report.txt\r\n"));
    const std::string expected = crypto::toHex(crypto::Digest::of(
        crypto::DigestType::MD5, fresh.constData(), static_cast<std::size_t>(fresh.size())));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("report.txt.md5.md5"))),
              QByteArray::fromStdString(expected) + " *report.txt.md5\r\n");
}

TEST(ChecksumRun, StoppingWritesNoChecksumFile) {
    struct Case {
        const char* what;
        int stopAtPump; // 1: before the first block; 2: while the first file is read
    };
    for (const Case& c : {Case{"before start", 1}, Case{"in the middle of a file", 2}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("big")), ziptest::randomBytes(3 * 1024 * 1024, 1));
        writeFile(dir.filePath(QStringLiteral("small")), "small");
        RecordingView view;
        ChecksumRun run(dir.path(), {QStringLiteral("big"), QStringLiteral("small")}, view);
        view.run = &run;
        view.stopAtPump = c.stopAtPump;
        run.start();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        EXPECT_TRUE(view.warnings.isEmpty());
    }
}

TEST(ChecksumRun, SizeText) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("zero")), QByteArray());
    writeFile(dir.filePath(QStringLiteral("big")), QByteArray(1234567, 'x'));
    RecordingView view;
    ChecksumRun run(dir.path(), {}, view);
    EXPECT_EQ(run.sizeText(dir.filePath(QStringLiteral("big"))),
              QStringLiteral(" File méret 1,234,567 bájt "));
    EXPECT_EQ(run.sizeText(dir.filePath(QStringLiteral("zero"))),
              QStringLiteral(" File méret  bájt "));
    EXPECT_EQ(run.sizeText(dir.filePath(QStringLiteral("missing"))),
              QStringLiteral(" File méret -1 bájt "));
    run.setSizePieces(QStringLiteral(" File size "), QStringLiteral(" bytes "));
    EXPECT_EQ(run.sizeText(dir.filePath(QStringLiteral("big"))),
              QStringLiteral(" File size 1,234,567 bytes "));
    QLocale::setDefault(QLocale::system());
}

// A name that is not UTF-8 is written as its bytes, so md5sum finds the file.
TEST(ChecksumRun, NameThatIsNotUtf8IsWrittenAsItsBytes) {
    QTemporaryDir dir;
    const QByteArray name("r\xe9sum\xe9.txt");
    std::ofstream((platform::fileNameToBytes(dir.path()) + '/' + name).toStdString())
        << "latin-1 name";
    RecordingView view;
    ChecksumRun run(dir.path(), {platform::fileNameFromBytes(name)}, view);
    run.setType(0);
    run.start();
    EXPECT_TRUE(view.warnings.isEmpty()) << view.warnings.join(QLatin1Char('|')).toStdString();
    // Through the shell's glob: an argument list would re-encode the name.
    const auto check = ziptest::runShell(QStringLiteral("md5sum -c -- *.md5"), dir.path());
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    // QTemporaryDir cannot remove names it cannot encode.
    for (const QByteArray& file : {name, name + ".md5"}) {
        std::filesystem::remove((platform::fileNameToBytes(dir.path()) + '/' + file).toStdString());
    }
}

namespace {

// A listening Unix socket at path; the descriptor is closed by the caller.
int bindSocket(const QByteArray& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(),
                std::min<std::size_t>(std::size_t(path.size()), sizeof address.sun_path - 1));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// A FIFO would block every open for reading until a writer comes: nothing that is not a
// regular file is opened, not even for its size.
TEST(ChecksumRun, PipesSocketsAndDevicesAreRefusedWithoutWaiting) {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    ASSERT_EQ(::mkfifo(folder + "fifo", 0644), 0);
    const int socket = bindSocket(folder + "socket");
    ASSERT_GE(socket, 0);
    ASSERT_EQ(::symlink("/dev/null", folder + "device"), 0);
    writeFile(dir.filePath(QStringLiteral("plain")), "plain");
    const QStringList specials = {QStringLiteral("fifo"), QStringLiteral("socket"),
                                  QStringLiteral("device")};
    for (const QString& name : specials) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        const platform::WriteCheck check = ChecksumRun::checkReadable(path, {});
        EXPECT_EQ(check.error, EINVAL);
        EXPECT_TRUE(check.message.startsWith(QStringLiteral("Not a regular file")));
        platform::InterfaceLanguage::apply(false);
        EXPECT_TRUE(ChecksumRun::checkReadable(path, {}).message.startsWith(
            QString::fromUtf8("Nem közönséges fájl")))
            << "in the Hungarian interface";
        platform::InterfaceLanguage::apply(true);
        RecordingView unused;
        EXPECT_EQ(ChecksumRun(dir.path(), {}, unused).sizeText(path),
                  QStringLiteral(" File méret -1 bájt "));
        EXPECT_THROW(ChecksumFile::digestOf(path, crypto::DigestType::MD5), ChecksumError);
    }

    RecordingView view;
    ChecksumRun run(dir.path(), specials + QStringList{QStringLiteral("plain")}, view);
    EXPECT_TRUE(run.start());
    ASSERT_EQ(view.warnings.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(view.warnings[i].startsWith(dir.filePath(specials[i]) + QLatin1Char('\r')));
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("plain.md5"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("fifo.md5"))));
    ::close(socket);
}

// A link at the checksum file's name is replaced by the checksum file; the file it pointed to
// keeps its content, and a dangling link creates nothing where it points.
TEST(ChecksumFiles, ALinkAtTheChecksumNameIsReplacedNotFollowed) {
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    writeFile(dir.filePath(QStringLiteral("report.txt")), "report");
    writeFile(outside.filePath(QStringLiteral("precious")), "precious");
    writeFile(dir.filePath(QStringLiteral("notes.txt")), "notes");
    ASSERT_EQ(::symlink(QFile::encodeName(outside.filePath(QStringLiteral("precious"))),
                        folder + "report.txt.md5"),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside.filePath(QStringLiteral("created"))),
                        folder + "notes.txt.md5"),
              0);
    for (const char* name : {"report.txt", "notes.txt"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ChecksumFile::write(dir.filePath(QLatin1String(name)), 0));
        const QByteArray sum = folder + name + ".md5";
        struct stat st {};
        ASSERT_EQ(::lstat(sum.constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link was replaced";
        const auto check =
            runTool(QStringLiteral("md5sum"), {QStringLiteral("-c"), QLatin1String(name) + ".md5"},
                    dir.path());
        EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    }
    EXPECT_EQ(readFile(outside.filePath(QStringLiteral("precious"))), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(QStringLiteral("created"))));
    // No hidden temporary file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 4);
}

// Names that differ only in bytes that are not UTF-8 get checksum files of their own.
TEST(ChecksumFiles, NamesThatAreNotUtf8KeepTheirOwnChecksumFiles) {
    QTemporaryDir dir;
    const QByteArray folder = platform::fileNameToBytes(dir.path()) + '/';
    const QByteArray names[] = {"caf\xe9.txt", "caf\xe8.txt"};
    for (const QByteArray& name : names) {
        std::ofstream((folder + name).toStdString()) << "content of " << name.toStdString();
    }
    RecordingView view;
    ChecksumRun run(dir.path(),
                    {platform::fileNameFromBytes(names[0]), platform::fileNameFromBytes(names[1])},
                    view);
    run.start();
    EXPECT_TRUE(view.warnings.isEmpty()) << view.warnings.join(QLatin1Char('|')).toStdString();
    for (const QByteArray& name : names) {
        std::ifstream sum((folder + name + ".md5").toStdString(), std::ios::binary);
        ASSERT_TRUE(sum.good()) << "no checksum file for " << name.toStdString();
    }
    // Each checksum file names its own source, and the tool accepts both.
    const auto check = ziptest::runShell(QStringLiteral("md5sum -c -- *.md5"), dir.path());
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    EXPECT_EQ(check.output.count("OK"), 2) << check.output.toStdString();
    for (const QByteArray& name : names) {
        std::filesystem::remove((folder + name).toStdString());
        std::filesystem::remove((folder + name + ".md5").toStdString());
    }
}
