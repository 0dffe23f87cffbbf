#include "platform/textdecoding.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

TEST(TextDecoding, ByteOrderMarkThenUtf8ThenWindows1250) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"empty", QByteArray(), QString()},
        {"UTF-8 mark", QByteArray("\xEF\xBB\xBF\xC5\x91z"), QStringLiteral(u"őz")},
        {"UTF-8 mark then invalid bytes stays UTF-8",
         QByteArray("\xEF\xBB\xBF"
                    "a\xF5"),
         QStringLiteral(u"a\uFFFD")},
        {"UTF-16LE mark",
         QByteArray("\xFF\xFE"
                    "A\0\x51\x01",
                    6),
         QStringLiteral(u"Aő")},
        {"UTF-16BE mark", QByteArray("\xFE\xFF\0A\x01\x51", 6), QStringLiteral(u"Aő")},
        {"UTF-16LE with a dangling byte",
         QByteArray("\xFF\xFE"
                    "A\0B",
                    5),
         QStringLiteral(u"A\uFFFD")},
        {"UTF-16LE surrogate pair", QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6),
         QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"valid UTF-8", QByteArray("\xC3\xA1rv\xC3\xADzt\xC5\xB1r\xC5\x91"),
         QStringLiteral(u"árvíztűrő")},
        {"plain ASCII", QByteArray("hello\r\n"), QStringLiteral("hello\r\n")},
        {"Windows-1250 text", QByteArray("\xE1rv\xEDzt\xFBr\xF5 \x80"),
         QStringLiteral(u"árvíztűrő €")},
        {"UTF-8 cut at the end", QByteArray("abc\xC3"), QStringLiteral(u"abcĂ")},
        {"overlong UTF-8", QByteArray("\xC0\xAF"), QStringLiteral(u"ŔŻ")},
        {"UTF-8 encoded surrogate", QByteArray("\xED\xA0\x80"), QStringLiteral(u"í\u00A0€")},
        {"beyond U+10FFFF", QByteArray("\xF4\x90\x80\x80"), QStringLiteral(u"ô\u0090€€")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeText(c.bytes), c.expected);
    }
}

TEST(TextDecoding, Windows1250TableIsComplete) {
    QSet<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        const QChar c = cp1250ToUnicode(static_cast<unsigned char>(b));
        if (b < 0x80) {
            EXPECT_EQ(c.unicode(), b);
        }
        seen.insert(c.unicode());
    }
    EXPECT_EQ(seen.size(), 256); // every byte maps to its own character
    // The five bytes the code page leaves open map to their C1 controls.
    for (int b : {0x81, 0x83, 0x88, 0x90, 0x98}) {
        EXPECT_EQ(cp1250ToUnicode(static_cast<unsigned char>(b)).unicode(), b);
    }
    EXPECT_EQ(decodeCp1250(QByteArray("\x8A\x9A\xD5\xF5\xDB\xFB\xA3\xFF")),
              QStringLiteral(u"ŠšŐőŰűŁ˙"));
}

TEST(TextDecoding, Windows1250MatchesTheSystemConverter) {
    const QString iconv = QStandardPaths::findExecutable("iconv");
    if (iconv.isEmpty()) {
        GTEST_SKIP() << "iconv is not installed";
    }
    QByteArray bytes;
    for (int b = 1; b < 256; ++b) {
        if (b != 0x81 && b != 0x83 && b != 0x88 && b != 0x90 && b != 0x98) {
            bytes.append(char(b));
        }
    }
    QProcess process;
    process.start(iconv, {"-f", "CP1250", "-t", "UTF-8"});
    ASSERT_TRUE(process.waitForStarted());
    process.write(bytes);
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished());
    ASSERT_EQ(process.exitCode(), 0);
    EXPECT_EQ(decodeCp1250(bytes), QString::fromUtf8(process.readAllStandardOutput()));
}

TEST(TextDecoding, ConsoleIsUtf8WithReplacement) {
    EXPECT_EQ(decodeConsole(QByteArray("ok \xC5\x91\n")), QStringLiteral(u"ok ő\n"));
    EXPECT_EQ(decodeConsole(QByteArray("a\xFFz")), QStringLiteral(u"a\uFFFDz"));
}

TEST(TextDecoding, FileNamesSurviveTheRoundTrip) {
    const QList<QByteArray> names = {
        "plain.txt",
        "\xC3\xA1rv\xC3\xADz.txt", // valid UTF-8
        "\xF0\x9F\x98\x80 smile",  // outside the BMP
        "caf\xE9.txt",             // Latin-1
        "\xFF\xFE",                // nothing valid
        "a\xED\xA0\x80z",          // encoded surrogate
        "\xC3",                    // cut sequence at the end
        "\xE1\xF5\xC3\xA1",        // invalid, then valid
    };
    for (const QByteArray& raw : names) {
        SCOPED_TRACE(raw.toHex().toStdString());
        const QString text = fileNameFromBytes(raw);
        EXPECT_EQ(fileNameToBytes(text), raw);
        EXPECT_EQ(fileNameFromBytes(raw.constData()), text);
    }
    EXPECT_EQ(fileNameFromBytes(QByteArray("\xC3\xA1rv\xC3\xADz")), QStringLiteral(u"árvíz"));
    EXPECT_EQ(fileNameToBytes(QStringLiteral(u"árvíz")), QByteArray("\xC3\xA1rv\xC3\xADz"));
    // The escaped byte and the valid part around it both stay readable.
    EXPECT_TRUE(fileNameFromBytes(QByteArray("caf\xE9.txt")).startsWith("caf"));
    EXPECT_TRUE(fileNameFromBytes(QByteArray("caf\xE9.txt")).endsWith(".txt"));
}

TEST(TextDecoding, NameWithInvalidBytesCanBeOpenedAgain) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray folder = QFile::encodeName(tmp.path());
    const QByteArray raw = folder + "/r\xE9sum\xE9 \xFF.txt";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    DIR* dir = opendir(folder.constData());
    ASSERT_NE(dir, nullptr);
    QString listed;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] != '.') {
            listed = fileNameFromBytes(e->d_name);
        }
    }
    closedir(dir);
    struct stat st;
    EXPECT_EQ(stat(fileNameToBytes(tmp.path() + "/" + listed).constData(), &st), 0);
    // QTemporaryDir goes through Qt's lossy name conversion and could not remove it.
    EXPECT_EQ(unlink(fileNameToBytes(tmp.path() + "/" + listed).constData()), 0);
}
