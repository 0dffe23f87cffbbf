// Archives made here open in zip, unzip and 7zz, and theirs open here, byte for byte,
// with and without the traditional encryption.
#include "support/ziptestsupport.h"

#include "archive/encryptedzipfile.h"
#include "archive/ziperror.h"
#include "archive/ziplist.h"
#include "archive/ziprun.h"
#include "platform/runview.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace archive;
using ziptest::readFile;
using ziptest::runShell;
using ziptest::runTool;
using ziptest::writeFile;

namespace {

// Relative path -> content of every file below folder.
std::map<QString, QByteArray> filesBelow(const QString& folder) {
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = readFile(path);
    }
    return files;
}

class ZipInterop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tree = dir.filePath(QStringLiteral("tree"));
        writeFile(tree + QStringLiteral("/top.txt"), ziptest::textBytes(200000));
        writeFile(tree + QStringLiteral("/random.bin"), ziptest::randomBytes(300000, 7));
        writeFile(tree + QStringLiteral("/empty.txt"), QByteArray());
        writeFile(tree + QStringLiteral("/sub/b.txt"), "bee\n");
        writeFile(tree + QStringLiteral("/sub/deep/ünï 名.txt"), ziptest::textBytes(5000));
        writeFile(tree + QStringLiteral("/.hidden"), "hidden\n");
        QDir().mkpath(tree + QStringLiteral("/emptydir"));
        original = filesBelow(tree);
    }

    // Extracts archive with our reader into a new folder and returns its files.
    std::map<QString, QByteArray> extractHere(const QString& archivePath, const QString& password,
                                              QStringList* warnings = nullptr) {
        const QString out = dir.filePath(QStringLiteral("out-%1").arg(++outputs));
        TEncryptedZipFile zip(password);
        zip.setWarningHandler([warnings](const QString& text) {
            if (warnings) {
                warnings->append(text);
            }
        });
        zip.open(archivePath, ZipFile::OpenMode::Read);
        (void)zip.extractAll(out); // a failure shows as a missing or different file
        return filesBelow(out);
    }

    QTemporaryDir dir;
    QString tree;
    std::map<QString, QByteArray> original;
    int outputs = 0;
};

class NoView : public platform::RunView {};

} // namespace

TEST_F(ZipInterop, FolderArchivesMadeHereExtractWithTheOtherTools) {
    NoView view;
    const QString password = QStringLiteral("folder pw");
    ZipRun run(ZipList::build(dir.path(), {QStringLiteral("tree")}, {}), password, view);
    EXPECT_FALSE(run.zip().aborted);
    const QString archive = dir.filePath(QStringLiteral("tree.zip"));

    {
        TEncryptedZipFile zip{QString()};
        zip.open(archive, ZipFile::OpenMode::Read);
        for (int i = 0; i < zip.count(); ++i) {
            EXPECT_EQ((zip.header(i).flag & zipflag::Encrypted) != 0,
                      !zip.fileName(i).endsWith(QLatin1Char('/')))
                << "the files of a folder archive are encrypted with the password";
            EXPECT_FALSE(zip.fileName(i).startsWith(QLatin1String("tree/")))
                << "names are relative to the folder";
        }
    }
    const auto test =
        runTool(QStringLiteral("unzip"),
                {QStringLiteral("-t"), QStringLiteral("-P"), password, archive}, dir.path());
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
    const auto unzip = runTool(QStringLiteral("unzip"),
                               {QStringLiteral("-q"), QStringLiteral("-P"), password, archive,
                                QStringLiteral("-d"), QStringLiteral("u")},
                               dir.path());
    ASSERT_EQ(unzip.exitCode, 0) << unzip.output.toStdString();
    EXPECT_EQ(filesBelow(dir.filePath(QStringLiteral("u"))), original);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("u/emptydir"))).isDir());

    const auto sevenTest =
        runTool(QStringLiteral("7zz"),
                {QStringLiteral("t"), QStringLiteral("-p") + password, archive}, dir.path());
    EXPECT_EQ(sevenTest.exitCode, 0) << sevenTest.output.toStdString();
    const auto seven = runTool(QStringLiteral("7zz"),
                               {QStringLiteral("x"), QStringLiteral("-p") + password,
                                QStringLiteral("-o") + dir.filePath(QStringLiteral("s")), archive},
                               dir.path());
    ASSERT_EQ(seven.exitCode, 0) << seven.output.toStdString();
    EXPECT_EQ(filesBelow(dir.filePath(QStringLiteral("s"))), original);
}

TEST_F(ZipInterop, PasswordArchivesMadeHereExtractWithTheOtherTools) {
    struct Case {
        const char* file;
        QString password;
    };
    const std::vector<Case> cases = {
        {"top.txt", QStringLiteral("pass word 1")},
        {"random.bin", QStringLiteral("x")},
        {"empty.txt", QStringLiteral("secret")},
        {"top.txt", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " / " + c.password.toStdString());
        const QString source = tree + QLatin1Char('/') + QLatin1String(c.file);
        NoView view;
        ZipRun run(ZipList::build(tree, {QLatin1String(c.file)}, {}), c.password, view);
        EXPECT_FALSE(run.zip().aborted);
        const QString archive = source + QStringLiteral(".zip");
        {
            TEncryptedZipFile zip{QString()};
            zip.open(archive, ZipFile::OpenMode::Read);
            ASSERT_EQ(zip.count(), 1);
            EXPECT_EQ(zip.fileName(0), QLatin1String(c.file));
            EXPECT_EQ((zip.header(0).flag & zipflag::Encrypted) != 0, !c.password.isEmpty());
        }
        const auto test =
            runTool(QStringLiteral("unzip"),
                    {QStringLiteral("-P"), c.password, QStringLiteral("-t"), archive}, dir.path());
        EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
        const auto sevenTest =
            runTool(QStringLiteral("7zz"),
                    {QStringLiteral("t"), QStringLiteral("-p") + c.password, archive}, dir.path());
        EXPECT_EQ(sevenTest.exitCode, 0) << sevenTest.output.toStdString();
        const QString out = dir.filePath(QStringLiteral("u-%1").arg(++outputs));
        const auto unzip = runTool(QStringLiteral("unzip"),
                                   {QStringLiteral("-P"), c.password, QStringLiteral("-q"), archive,
                                    QStringLiteral("-d"), out},
                                   dir.path());
        ASSERT_EQ(unzip.exitCode, 0) << unzip.output.toStdString();
        EXPECT_EQ(readFile(out + QLatin1Char('/') + QLatin1String(c.file)),
                  original[QLatin1String(c.file)]);

        const QString out7 = dir.filePath(QStringLiteral("s-%1").arg(outputs));
        const auto seven = runTool(QStringLiteral("7zz"),
                                   {QStringLiteral("x"), QStringLiteral("-p") + c.password,
                                    QStringLiteral("-o") + out7, archive},
                                   dir.path());
        ASSERT_EQ(seven.exitCode, 0) << seven.output.toStdString();
        EXPECT_EQ(readFile(out7 + QLatin1Char('/') + QLatin1String(c.file)),
                  original[QLatin1String(c.file)]);
        QFile::remove(archive);
    }
}

// zip writes data descriptors when its output is a pipe and Zip64 fields when it reads from
// one; with a password it stores small files encrypted and checks the time, not the CRC.
TEST_F(ZipInterop, ArchivesOfTheOtherToolsExtractHere) {
    struct Case {
        const char* what;
        const char* script; // run in the tree, writes ../a.zip
        QString password;
    };
    const std::vector<Case> cases = {
        {"zip -r", "zip -qr ../a.zip .", QString()},
        {"zip -r -P", "zip -qr -P 'pass word' ../a.zip .", QStringLiteral("pass word")},
        {"7zz ZipCrypto", "7zz a -tzip -mem=ZipCrypto -p'pass word' ../a.zip . >/dev/null",
         QStringLiteral("pass word")},
        {"7zz Deflate", "7zz a -tzip ../a.zip . >/dev/null", QString()},
        {"zip to a pipe", "zip -qr - . | cat > ../a.zip", QString()},
        {"zip -P to a pipe", "zip -qr -P pw - . | cat > ../a.zip", QStringLiteral("pw")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.filePath(QStringLiteral("a.zip")));
        const auto made = runShell(QLatin1String(c.script), tree);
        ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
        QStringList warnings;
        std::map<QString, QByteArray> got;
        try {
            got = extractHere(dir.filePath(QStringLiteral("a.zip")), c.password, &warnings);
        } catch (const ZipError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        EXPECT_EQ(got, original);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(ZipInterop, Zip64ArchiveFromStandardInputExtractsHere) {
    const auto made = runShell(QStringLiteral("zip -q ../stdin.zip - < top.txt"), tree);
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    const std::map<QString, QByteArray> got =
        extractHere(dir.filePath(QStringLiteral("stdin.zip")), QString());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got.begin()->first, QStringLiteral("-"));
    EXPECT_EQ(got.begin()->second, original[QStringLiteral("top.txt")]);
}

TEST(ZipPasswords, WrongAndMissingPasswordsAreReported) {
    const QString fixture = QStringLiteral(TANDREL_TEST_DATA "/archive/enc-secret.zip");
    const QByteArray content =
        QByteArray("The quick brown fox jumps over the lazy dog. ").repeated(40) + "\n";
    struct Case {
        QString password;
        QStringList warnings;
        bool fails;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("secret"), {}, false},
        {QStringLiteral("wrong"), {QStringLiteral("Invalid password!")}, true},
        {QString(), {QStringLiteral("No password!")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        QTemporaryDir out;
        QStringList warnings;
        TEncryptedZipFile zip(c.password);
        zip.setWarningHandler([&](const QString& text) { warnings.append(text); });
        zip.open(fixture, ZipFile::OpenMode::Read);
        const std::vector<platform::OperationFailure> failures = zip.extractAll(out.path());
        const bool failed = !failures.empty();
        for (const platform::OperationFailure& f : failures) {
            EXPECT_TRUE(f.reason.startsWith(QLatin1String("secret.txt: ")))
                << f.reason.toStdString();
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(readFile(out.filePath(QStringLiteral("secret.txt"))),
                  c.fails ? QByteArray("<missing>") : content);
    }
}
