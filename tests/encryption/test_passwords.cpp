// Password rules, the generator, password files, the encryption list and the window's texts.
#include "encryption/encryptionlist.h"
#include "encryption/encryptionprompts.h"
#include "encryption/passwordfile.h"
#include "encryption/passwordgenerator.h"
#include "encryption/passwordrules.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace encryption;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString utf8Decoder(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

TEST(PasswordRules, LengthsEnableTheButtons) {
    const struct {
        int length;
        PasswordRules::Buttons before;
        PasswordRules::Buttons after;
    } cases[] = {
        {0, {true, true, true}, {false, false, true}},
        {5, {true, true, false}, {false, false, false}},
        {6, {false, false, false}, {true, true, true}},
        {256, {false, false, false}, {true, true, true}},
    };
    for (const auto& c : cases) {
        const auto b =
            PasswordRules::afterKeyRelease(QString(c.length, QLatin1Char('x')), c.before);
        EXPECT_EQ(b.encrypt, c.after.encrypt) << c.length;
        EXPECT_EQ(b.decrypt, c.after.decrypt) << c.length;
        EXPECT_EQ(b.stop, c.after.stop) << c.length;
    }
}

TEST(PasswordRules, FieldDropsBlanksAndStopsAt256) {
    EXPECT_FALSE(PasswordRules::accepts(QLatin1Char(' ')));
    EXPECT_TRUE(PasswordRules::accepts(QLatin1Char('!')));
    EXPECT_EQ(PasswordRules::filtered(QStringLiteral(" a b  c ")), QStringLiteral("abc"));
    const QString longText = QString(300, QLatin1Char('k')) + QStringLiteral(" z");
    EXPECT_EQ(PasswordRules::filtered(longText), QString(256, QLatin1Char('k')));
}

TEST(PasswordGenerator, LengthRangeAndNoBlank) {
    const QString password = PasswordGenerator::generate();
    ASSERT_EQ(password.size(), 256);
    for (int i = 0; i < password.size(); ++i) {
        const int code = password[i].unicode();
        EXPECT_GE(code, 33);
        EXPECT_LE(code, 33 + 19999 + i);
        EXPECT_FALSE(password[i].isSurrogate());
    }
    EXPECT_NE(PasswordGenerator::generate(), password);
}

TEST(PasswordGenerator, DrawsFromTheGrowingRange) {
    std::vector<std::uint32_t> bounds;
    const QString highest = PasswordGenerator::generate([&](std::uint32_t bound) {
        bounds.push_back(bound);
        return bound - 1;
    });
    ASSERT_EQ(bounds.size(), 256u);
    for (std::uint32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(bounds[i], 20000 + i);
        EXPECT_EQ(highest[int(i)].unicode(), 33 + 19999 + i);
    }
    const QString lowest = PasswordGenerator::generate([](std::uint32_t) { return 0u; });
    EXPECT_EQ(lowest, QString(256, QLatin1Char('!')));
}

class PasswordFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(PasswordFileTest, SavesUtf8WithMarkAndPrivateMode) {
    const QString chosen = dir.filePath(QStringLiteral("keys"));
    ASSERT_TRUE(PasswordFile::save(chosen, QStringLiteral("abc")));
    const QString written = dir.filePath(QStringLiteral("keys.txt"));
    EXPECT_EQ(readAll(written), QByteArray("\xEF\xBB\xBF"
                                           "abc\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(written).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Choosing the existing keys.txt writes keys.txt.txt.
    ASSERT_TRUE(PasswordFile::save(written, QStringLiteral("abc")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("keys.txt.txt"))));

    // Loading keys.txt gives exactly the password.
    const auto loaded = PasswordFile::load(written, utf8Decoder);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.password, QStringLiteral("abc"));

    // An empty password writes nothing.
    ASSERT_TRUE(PasswordFile::save(dir.filePath(QStringLiteral("empty")), QString()));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("empty.txt"))));
}

TEST_F(PasswordFileTest, OverwritingMakesAnExistingFilePrivate) {
    const QString file = dir.filePath(QStringLiteral("shared.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an old and much longer content than the new one");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    ASSERT_TRUE(PasswordFile::save(dir.filePath(QStringLiteral("shared")), QStringLiteral("pw")));
    EXPECT_EQ(readAll(file), QByteArray("\xEF\xBB\xBFpw\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PasswordFileTest, GeneratedPasswordRoundTrips) {
    const QString password = PasswordGenerator::generate();
    ASSERT_TRUE(PasswordFile::save(dir.filePath(QStringLiteral("gen")), password));
    const auto loaded = PasswordFile::load(dir.filePath(QStringLiteral("gen.txt")), utf8Decoder);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.password, password);
}

TEST_F(PasswordFileTest, LoadStripsOnlyTheLastLineBreak) {
    const struct {
        QByteArray bytes;
        QString password;
    } cases[] = {
        {"\xEF\xBB\xBFone\r\n", QStringLiteral("one")},
        {"no-mark\n", QStringLiteral("no-mark")},
        {"no-break", QStringLiteral("no-break")},
        {"\xEF\xBB\xBFline1\r\nline2\r\n", QStringLiteral("line1\r\nline2")},
        {"\xEF\xBB\xBF", QString()},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString file = dir.filePath(QStringLiteral("p%1.txt").arg(i++));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const auto loaded = PasswordFile::load(file, utf8Decoder);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded.password, c.password) << c.bytes.toStdString();
    }
    EXPECT_FALSE(PasswordFile::load(dir.filePath(QStringLiteral("missing.txt")), utf8Decoder));
}

TEST(EncryptionList, KeepsSelectedFilesUpToTwoGibibytes) {
    const std::vector<EncryptionList::Candidate> selected = {
        {QStringLiteral(".."), false, 0},
        {QStringLiteral("a.txt"), true, 100},
        {QStringLiteral("folder"), false, 0},
        {QStringLiteral("limit.iso"), true, 2147483648LL},
        {QStringLiteral("huge.iso"), true, 2147483649LL},
        {QStringLiteral("b.bin"), true, 28},
    };
    const auto list = EncryptionList::build(QStringLiteral("/data"), selected, {});
    EXPECT_EQ(list.paths(),
              (QStringList{QStringLiteral("/data/a.txt"), QStringLiteral("/data/limit.iso"),
                           QStringLiteral("/data/b.bin")}));
    EXPECT_EQ(list.totalBytes(), 2147483648LL + 128);
    EXPECT_EQ(list.gaugeMaximum(), (2147483648LL + 128) / 64);

    const auto rooted = EncryptionList::build(QStringLiteral("/"), {selected[1]}, {});
    EXPECT_EQ(rooted.paths(), QStringList{QStringLiteral("/a.txt")});

    const auto onlyFolders = EncryptionList::build(QStringLiteral("/data"), {selected[2]}, {});
    EXPECT_TRUE(onlyFolders.isEmpty());
}

TEST(EncryptionList, StopsAtACdRomPath) {
    const std::vector<EncryptionList::Candidate> selected = {{QStringLiteral("a"), true, 1},
                                                             {QStringLiteral("b"), true, 2}};
    const auto cd =
        EncryptionList::build(QStringLiteral("/media/cdrom"), selected, [](const QString& p) {
            return p.startsWith(QStringLiteral("/media/cdrom"));
        });
    EXPECT_TRUE(cd.isEmpty());
    EXPECT_EQ(cd.totalBytes(), 0);
}

TEST(EncryptionPrompts, Texts) {
    EXPECT_EQ(EncryptionPrompts::noFilesSelected(true),
              QStringLiteral("No files selected!\ror \rAccess denied"));
    EXPECT_EQ(EncryptionPrompts::confirmation(1, true),
              QStringLiteral("\rWarning!\rBack up your files before encrypting,\rand don't "
                             "forget the encryption key!\r\r\t1 File"));
    EXPECT_EQ(EncryptionPrompts::confirmation(3, false),
              QString::fromUtf8("\rFigyelem!\rA titkositás előtt készítsen biztonsági másolatot "
                                "fájljairól,\rés ne felejtse el a titkosítási kulcsot!\r\r\t ∑ 3 "
                                "fájl"));
    EXPECT_EQ(EncryptionPrompts::stopWarning(true),
              QStringLiteral("Warning!\rInterrupting the process may result file corruption!"));
}

} // namespace
