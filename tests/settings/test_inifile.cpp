#include "platform/textdecoding.h"
#include "settings/inifile.h"
#include "support/stderrcapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cctype>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Bytes of a literal that holds NUL bytes.
template <std::size_t N> QByteArray bytesOf(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

IniFile parsed(const QByteArray& bytes) {
    IniFile ini;
    ini.parse(bytes);
    return ini;
}

struct RoundTripCase {
    const char* name;
    QString text;
};

std::vector<RoundTripCase> roundTripCases() {
    return {
        {"equals", QStringLiteral("/home/u/a=b")},
        {"brackets", QStringLiteral("[section]")},
        {"leading bracket path", QStringLiteral("[x]/y")},
        {"semicolon", QStringLiteral(";comment-like")},
        {"hash", QStringLiteral("#also")},
        {"leading blanks", QStringLiteral("  /home/u")},
        {"trailing blanks", QStringLiteral("/home/u  ")},
        {"only blanks", QStringLiteral("   ")},
        {"percent", QStringLiteral("/dl/My%20File%")},
        {"escape look-alike", QStringLiteral("%u0041%3D%zz%")},
        {"newline", QStringLiteral("/a\nb")},
        {"carriage return", QStringLiteral("/a\r\n[evil]\r\nx=y")},
        {"tab and controls", QStringLiteral("\t/a\x01\x7f")},
        {"nul", QString(QChar(0)) + QStringLiteral("/a")},
        {"no-break space edges", QStringLiteral("\u00a0/a\u00a0")},
        {"hungarian", QStringLiteral("/home/ő/árvíztűrő tükörfúrógép")},
        {"emoji", QStringLiteral("/x/\U0001F600")},
        {"lone surrogate", QStringLiteral("/x/") + QChar(0xDCFF) + QStringLiteral("y")},
        {"undecodable name", QFile::decodeName(QByteArray("/tmp/a\xff\xfe"
                                                          "b\xc3"))},
        {"raw name bytes", platform::fileNameFromBytes(QByteArray("/tmp/\xe9t\xe9\x80"))},
        {"equals and blanks", QStringLiteral(" =[;]= ")},
    };
}

class IniRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(IniRoundTrip, KeyAndValueReadBackUnchanged) {
    const QString text = GetParam().text;
    IniFile ini;
    ini.writeString(QStringLiteral("Before"), QStringLiteral("k"), QStringLiteral("1"));
    ini.appendEntry(QStringLiteral("Paths"), text, QStringLiteral("0"));
    ini.writeString(QStringLiteral("Values"), QStringLiteral("v"), text);
    ini.writeString(QStringLiteral("After"), QStringLiteral("k"), QStringLiteral("2"));

    const QByteArray bytes = ini.serialize();
    const IniFile back = parsed(bytes);
    EXPECT_EQ(back.keys(QStringLiteral("Paths")), QStringList{text});
    EXPECT_EQ(back.readString(QStringLiteral("Values"), QStringLiteral("v")), text);
    // Nothing leaked into other sections or created new ones.
    EXPECT_EQ(back.sections(), (QStringList{QStringLiteral("Before"), QStringLiteral("Paths"),
                                            QStringLiteral("Values"), QStringLiteral("After")}));
    EXPECT_EQ(back.readString(QStringLiteral("After"), QStringLiteral("k")), QStringLiteral("2"));
    // The file is valid UTF-8 whatever the text held.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, IniRoundTrip, ::testing::ValuesIn(roundTripCases()),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(IniEscaping, DocumentedForms) {
    EXPECT_EQ(IniFile::escapeKey(QStringLiteral(" /a=b;c[d]#e ")),
              QStringLiteral("%20/a%3Db%3Bc%5Bd%5D%23e%20"));
    EXPECT_EQ(IniFile::escapeValue(QStringLiteral(" /a=b;c ")), QStringLiteral("%20/a=b;c%20"));
    EXPECT_EQ(IniFile::escapeValue(QStringLiteral("100%\n")), QStringLiteral("100%25%0A"));
    EXPECT_EQ(IniFile::escapeKey(QStringLiteral("/x/") + QChar(0xDC80)),
              QStringLiteral("/x/%uDC80"));
    EXPECT_EQ(IniFile::escapeKey(QStringLiteral("/ő mid blank/")), QStringLiteral("/ő mid blank/"));
    // Hand-written escapes: a UTF-8 byte run, and malformed ones kept as they stand.
    EXPECT_EQ(IniFile::unescape(QStringLiteral("caf%C3%A9")), QStringLiteral("café"));
    EXPECT_EQ(IniFile::unescape(QStringLiteral("50%")), QStringLiteral("50%"));
    EXPECT_EQ(IniFile::unescape(QStringLiteral("%zz%u12")), QStringLiteral("%zz%u12"));
}

TEST(IniNames, SectionsAndKeysIgnoreCase) {
    IniFile ini = parsed("[FILTER]\n*.txt=0\n[hist1]\n/a/=0\n[OrlaFont]\nCharSet=238\n");
    EXPECT_EQ(ini.keys(QStringLiteral("Filter")), QStringList{QStringLiteral("*.txt")});
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("Hist1")));
    EXPECT_EQ(ini.readInt(QStringLiteral("orlafont"), QStringLiteral("Charset"), 1), 238);

    // Writing under another spelling replaces the value and keeps the file's spelling.
    ini.writeInt(QStringLiteral("ORLAFONT"), QStringLiteral("charset"), 0);
    EXPECT_EQ(ini.keys(QStringLiteral("OrlaFont")), QStringList{QStringLiteral("CharSet")});
    EXPECT_EQ(ini.readInt(QStringLiteral("OrlaFont"), QStringLiteral("CharSet"), 1), 0);

    ini.eraseSection(QStringLiteral("HIST1"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("hist1")));
    EXPECT_TRUE(ini.keys(QStringLiteral("hist1")).isEmpty());
}

TEST(IniNames, KeyOrderKeptAndDataKeysMayDifferInCase) {
    IniFile ini = parsed("[S]\nzeta=1\nAlpha=2\nmid=3\n");
    ini.writeString(QStringLiteral("S"), QStringLiteral("new"), QStringLiteral("4"));
    ini.writeString(QStringLiteral("s"), QStringLiteral("ALPHA"), QStringLiteral("5"));
    EXPECT_EQ(ini.keys(QStringLiteral("S")),
              (QStringList{QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("mid"),
                           QStringLiteral("new")}));

    IniFile paths;
    for (const char* key : {"/home/A/", "/home/a/", "/home/a/"}) {
        paths.appendEntry(QStringLiteral("hist1"), QString::fromUtf8(key), QStringLiteral("0"));
    }
    EXPECT_EQ(parsed(paths.serialize()).keys(QStringLiteral("hist1")),
              (QStringList{QStringLiteral("/home/A/"), QStringLiteral("/home/a/"),
                           QStringLiteral("/home/a/")}));
}

TEST(IniValues, IntegersAndBooleans) {
    const IniFile ini = parsed("[S]\nplain=12\nblanks=  7  \nneg=-3\nplus=+4\nhex=0x10\nword=abc\n"
                               "huge=99999999999\nempty=\ntwo=2\nzero=0\n");
    struct Case {
        const char* key;
        int expected;
    };
    for (const Case& c :
         {Case{"plain", 12}, Case{"blanks", 7}, Case{"neg", -3}, Case{"plus", 4}, Case{"hex", 55},
          Case{"word", 55}, Case{"huge", 55}, Case{"empty", 55}, Case{"missing", 55}}) {
        EXPECT_EQ(ini.readInt(QStringLiteral("S"), QString::fromUtf8(c.key), 55), c.expected)
            << c.key;
    }
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("two"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("zero"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("word"), true));
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("missing"), false));

    IniFile out;
    out.writeBool(QStringLiteral("S"), QStringLiteral("b"), true);
    out.writeInt(QStringLiteral("S"), QStringLiteral("i"), -16777211);
    EXPECT_EQ(out.serialize(), QByteArray("[S]\nb=1\ni=-16777211\n"));
}

TEST(IniParsing, DamagedAndForeignInput) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList sections;
        QString valueOfAB; // [A] b=
    };
    const std::vector<Case> cases = {
        {"entries before any section are dropped", "b=x\n[A]\nb=1\n", {"A"}, "1"},
        {"lines without equals sign are dropped", "[A]\njunk\nb=2\n=nokey\n", {"A"}, "2"},
        {"comments", "; c\n# c\n[A]\n;b=no\nb=3\n", {"A"}, "3"},
        {"unterminated section", "[A\nb=4\n", {"A"}, "4"},
        {"repeated section merges", "[A]\nc=1\n[B]\n[a]\nb=5\n", {"A", "B"}, "5"},
        {"crlf and lone cr", "[A]\r\nc=1\rb=6\r\n", {"A"}, "6"},
        {"blanks around names", "  [ A ]  \n  b  =  7  \n", {"A"}, "7"},
        {"utf-8 bom", "\xEF\xBB\xBF[A]\nb=8\n", {"A"}, "8"},
        {"utf-16 file",
         bytesOf("\xFF\xFE[\0A\0]\0\n\0b\0=\0"
                 "9\0\n\0"),
         {"A"},
         "9"},
        {"windows-1250 line", "[A]\nb=\xF5\xFB\n", {"A"}, QStringLiteral("őű")},
        {"nul bytes",
         bytesOf("[A]\nb=1\0x\n\0\0\0\n[\0]\n"),
         {"A", QString(QChar(0))},
         QStringLiteral("1") + QChar(0) + u'x'},
        {"empty", "", {}, QString()},
        {"value with equals", "[A]\nb=x=y\n", {"A"}, "x=y"},
    };
    for (const Case& c : cases) {
        const IniFile ini = parsed(c.bytes);
        EXPECT_EQ(ini.sections(), c.sections) << c.name;
        EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("b")), c.valueOfAB) << c.name;
    }
}

TEST(IniParsing, RandomBytesAndHugeLinesDoNotBreakIt) {
    QByteArray noise;
    quint32 seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += char(seed >> 24);
    }
    const IniFile fromNoise = parsed(noise);
    // Whatever was picked up serialises to a file that parses to the same thing.
    EXPECT_EQ(parsed(fromNoise.serialize()).serialize(), fromNoise.serialize());

    const QByteArray longValue(4 * 1024 * 1024, 'x');
    const IniFile huge = parsed("[A]\nb=" + longValue + "\nc=1\n[" + longValue);
    EXPECT_EQ(huge.readString(QStringLiteral("A"), QStringLiteral("b")).size(), longValue.size());
    EXPECT_EQ(huge.readInt(QStringLiteral("A"), QStringLiteral("c"), 0), 1);
}

TEST(IniParsing, EveryTruncationKeepsACleanPrefix) {
    IniFile full;
    full.writeString(QStringLiteral("MainForm"), QStringLiteral("BalDirectory"),
                     QStringLiteral("/home/u/a=b"));
    full.writeInt(QStringLiteral("MainForm"), QStringLiteral("Width"), 1234);
    full.appendEntry(QStringLiteral("hist1"), QStringLiteral(" /x;y/"), QStringLiteral("0"));
    full.appendEntry(QStringLiteral("hist1"), QStringLiteral("/z/"), QStringLiteral("1"));
    const QByteArray bytes = full.serialize();

    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        const IniFile part = parsed(bytes.left(cut));
        // A key read back is either the whole key or absent, except that the last line may be
        // cut inside its value; an escaped key never reads back as a different key.
        const QStringList hist = part.keys(QStringLiteral("hist1"));
        for (const QString& key : hist) {
            EXPECT_TRUE(full.keys(QStringLiteral("hist1")).contains(key)) << cut;
        }
        const QString folder =
            part.readString(QStringLiteral("MainForm"), QStringLiteral("BalDirectory"));
        EXPECT_TRUE(QStringLiteral("/home/u/a=b").startsWith(folder)) << cut;
    }
}

class IniFileOnDisk : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(IniFileOnDisk, LoadStatus) {
    IniFile ini;
    EXPECT_EQ(ini.load(path("missing.ini")), IniFile::LoadStatus::Missing);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
    EXPECT_EQ(ini.load(path("folder.ini")), IniFile::LoadStatus::Unreadable);
    ASSERT_TRUE(writeAll(path("good.ini"), "[A]\nb=1\n"));
    EXPECT_EQ(ini.load(path("good.ini")), IniFile::LoadStatus::Loaded);
    EXPECT_FALSE(ini.isModified());
    if (geteuid() != 0) {
        ASSERT_TRUE(writeAll(path("locked.ini"), "[A]\nb=1\n"));
        QFile::setPermissions(path("locked.ini"), QFileDevice::WriteOwner);
        EXPECT_EQ(ini.load(path("locked.ini")), IniFile::LoadStatus::Unreadable);
        EXPECT_TRUE(ini.sections().isEmpty());
    }
}

TEST_F(IniFileOnDisk, FlushWritesWholeFileOnlyWhenChanged) {
    const QString file = path("vxcmd.ini");
    ASSERT_TRUE(writeAll(file, "garbage\n[A]\nb=1\n"));
    IniFile ini;
    ASSERT_EQ(ini.load(file), IniFile::LoadStatus::Loaded);

    // Unchanged: the file is left alone, even the garbage line.
    ASSERT_TRUE(ini.flush());
    EXPECT_EQ(readAll(file), QByteArray("garbage\n[A]\nb=1\n"));

    ini.writeInt(QStringLiteral("A"), QStringLiteral("c"), 2);
    QString error;
    ASSERT_TRUE(ini.flush(&error)) << error.toStdString();
    EXPECT_EQ(readAll(file), QByteArray("[A]\nb=1\nc=2\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("vxcmd.ini")});
}

TEST_F(IniFileOnDisk, FlushFailureIsReported) {
    IniFile ini;
    ini.setPath(path("no/such/folder/vxcmd.ini"));
    ini.writeInt(QStringLiteral("A"), QStringLiteral("b"), 1);
    QString error;
    EXPECT_FALSE(ini.flush(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(ini.isModified());
}

TEST_F(IniFileOnDisk, FlushKeepsALinkedFileLinked) {
    const QString target = path("real.ini");
    const QString link = path("vxcmd.ini");
    ASSERT_TRUE(writeAll(target, "[A]\nb=1\n"));
    ASSERT_TRUE(QFile::link(target, link));
    IniFile ini;
    ASSERT_EQ(ini.load(link), IniFile::LoadStatus::Loaded);
    ini.writeInt(QStringLiteral("A"), QStringLiteral("b"), 2);
    ASSERT_TRUE(ini.flush());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(target), QByteArray("[A]\nb=2\n"));
}

TEST_F(IniFileOnDisk, NothingButARegularFileIsWrittenOverOrThrough) {
    ASSERT_EQ(::mkfifo(path("pipe").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    struct Case {
        const char* name;
        QString at;         // the configuration file's path
        QString linkTarget; // when the path is a link: where it leads
        QString untouched;  // what must still be what it was
    };
    const std::vector<Case> cases = {
        {"a pipe", path("pipe"), {}, path("pipe")},
        {"a link to a pipe", path("pipe.ini"), path("pipe"), path("pipe")},
        {"a link to a folder", path("folder.ini"), path("folder"), path("folder")},
        {"a link to nothing", path("dangling.ini"), path("nothing"), path("dangling.ini")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.linkTarget.isEmpty()) {
            ASSERT_TRUE(QFile::link(c.linkTarget, c.at));
        }
        struct stat before {};
        ASSERT_EQ(::lstat(c.untouched.toLocal8Bit().constData(), &before), 0);
        IniFile ini;
        EXPECT_NE(ini.load(c.at), IniFile::LoadStatus::Loaded);
        ini.writeInt(QStringLiteral("A"), QStringLiteral("b"), 1);
        StderrCapture capture;
        QString error;
        EXPECT_TRUE(ini.flush(&error)) << error.toStdString();
        const QByteArray said = capture.text();
        EXPECT_TRUE(said.contains(c.at.toLocal8Bit()) && said.contains("not written"))
            << said.toStdString();
        struct stat after {};
        ASSERT_EQ(::lstat(c.untouched.toLocal8Bit().constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_FALSE(QFileInfo::exists(path("nothing")));
    }
    // Nothing else appeared beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{"dangling.ini", "folder", "folder.ini", "pipe", "pipe.ini"}));
}

} // namespace
