/*
 * Checks LanguageTable, which holds the interface texts by line number. Bytes from a file or from
 * memory are decoded, split into lines and taken over only if there are exactly 206 of them;
 * otherwise the table goes back to its built-in texts and loadError() says why a file was refused.
 * The tests build files with numbered lines in several encodings, try the folder search and
 * unusable files, and then read the shipped language files. expectBuiltIns() is the shared check
 * that a refused load left nothing behind.
 */
#include "platform/textdecoding.h"
#include "settings/languagetable.h"
#include "support/fifowatch.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The macro is a string literal from the build and is joined to the rest at compile time. The
// shipped files are looked for two levels above the test data.
const QString DataFolder = QStringLiteral(TANDREL_TEST_DATA "/../../data");

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each line carries its own index, so a table shifted by one line fails. The letters ő and ű are
// in Windows-1250 but not in Latin-1, so a wrong decoding shows as well.
QStringList numberedTexts(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines.append(QStringLiteral("szöveg %1 ő ű").arg(i));
    }
    return lines;
}

// The closing CR LF ends the last line and adds none, so 206 texts give 206 lines. An empty list
// still gives one blank line.
QByteArray utf8WithBom(const QStringList& lines) {
    return "\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

// Encodes by turning the program's own decoding table round, from character to byte.
QByteArray cp1250(const QStringList& lines) {
    QHash<char16_t, char> encode;
    // insert() replaces an earlier entry, so by counting down the lowest byte wins if two bytes
    // decode to the same character.
    for (int b = 255; b >= 0; --b) {
        encode.insert(platform::cp1250ToUnicode(static_cast<unsigned char>(b)).unicode(), char(b));
    }
    QByteArray out;
    for (const QChar c : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")) {
        // A character outside the code page is reported by its number, and the loop goes on with a
        // zero byte in its place. ASSERT_TRUE cannot be used in a function that returns a value.
        EXPECT_TRUE(encode.contains(c.unicode())) << int(c.unicode());
        out += encode.value(c.unicode());
    }
    return out;
}

void expectBuiltIns(const LanguageTable& table) {
    EXPECT_FALSE(table.isLoaded());
    EXPECT_EQ(table.text(99), QStringLiteral("Az átnevezés nem történt meg"));
    EXPECT_EQ(table.text(100), QStringLiteral("Felülírjam?"));
    EXPECT_EQ(table.text(106), QStringLiteral("szabad az "));
    EXPECT_EQ(table.text(107), QStringLiteral("-ból"));
    EXPECT_EQ(table.text(160), QStringLiteral("ENCRYPTED"));
    EXPECT_EQ(table.text(161), QStringLiteral("Mégsem"));
    EXPECT_EQ(table.text(166), QStringLiteral("gyökér"));
    EXPECT_EQ(table.text(167), QStringLiteral("egy szinttel vissza"));
    EXPECT_EQ(table.text(168), QStringLiteral("mappa"));
    EXPECT_EQ(table.text(169), QStringLiteral("fájl"));
    EXPECT_EQ(table.text(170), QStringLiteral("Magyar"));
    EXPECT_EQ(table.text(171), QStringLiteral("English"));
    EXPECT_TRUE(table.text(9).isEmpty());
    EXPECT_EQ(table.freeSpaceBefore(), QStringLiteral("szabad a(z) "));
    EXPECT_EQ(table.freeSpaceAfter(), QStringLiteral("-ból "));
}

TEST(LanguageTable, LineCounting) {
    struct Case {
        const char* text;
        int lines;
    };
    // A line break ends a line and does not start another, so "a\r\n" is one line and "a\r\n\r\n"
    // two. CR LF is a single break, but LF CR is two, and so are two CRs in a row.
    for (const Case& c :
         {Case{"", 0}, Case{"a", 1}, Case{"a\r\n", 1}, Case{"a\r\nb", 2}, Case{"a\nb\rc\r\n", 3},
          Case{"\r\n", 1}, Case{"a\r\n\r\n", 2}, Case{"\n\r", 2}, Case{"a\r\rb", 3}}) {
        EXPECT_EQ(LanguageTable::splitLines(QString::fromUtf8(c.text)).size(), c.lines) << c.text;
    }
    // Blanks at the ends of a line belong to the text; some pieces, such as "free of ", depend on
    // them.
    EXPECT_EQ(LanguageTable::splitLines(QStringLiteral("x \r\n y")),
              (QStringList{QStringLiteral("x "), QStringLiteral(" y")}));
}

TEST(LanguageTable, OnlyExactly206LinesAreLoaded) {
    LanguageTable table;
    expectBuiltIns(table);

    // The loads ask for English, yet after a refusal the built-in texts checked are the same
    // Hungarian ones.
    for (const int count : {0, 1, 205, 207}) {
        EXPECT_FALSE(table.loadBytes(utf8WithBom(numberedTexts(count)), true)) << count;
        expectBuiltIns(table);
    }
    // Without the final line break the count is the same.
    const QStringList lines = numberedTexts(206);
    EXPECT_TRUE(table.loadBytes(lines.join(QStringLiteral("\n")).toUtf8(), false));
    EXPECT_TRUE(table.isLoaded());
    // Line numbers run from 0 to 205. Anything outside gives an empty text, so callers need no
    // range check of their own.
    EXPECT_EQ(table.text(205), lines[205]);
    EXPECT_TRUE(table.text(206).isEmpty());
    EXPECT_TRUE(table.text(-1).isEmpty());

    // A failed load clears what was loaded before.
    EXPECT_FALSE(table.loadBytes(utf8WithBom(numberedTexts(205)), false));
    expectBuiltIns(table);
}

TEST(LanguageTable, EncodingsGiveTheSameTable) {
    const QStringList lines = numberedTexts(206);
    QByteArray utf16("\xFF\xFE");
    const QString joined = lines.join(QStringLiteral("\r\n"));
    // Copies the code units as they lie in memory, two bytes each. They match the little-endian
    // mark FF FE only on a little-endian machine.
    utf16.append(reinterpret_cast<const char*>(joined.utf16()), joined.size() * 2);

    for (const QByteArray& bytes :
         {utf8WithBom(lines), cp1250(lines), lines.join(QStringLiteral("\r\n")).toUtf8(), utf16}) {
        // A new table for each encoding, so that a load which did nothing cannot pass on the texts
        // of the one before.
        LanguageTable table;
        ASSERT_TRUE(table.loadBytes(bytes, false));
        for (int i = 0; i < LanguageTable::LineCount; ++i) {
            ASSERT_EQ(table.text(i), lines[i]) << i;
        }
    }
}

TEST(LanguageTable, FreeSpacePiecesPerLanguage) {
    QStringList lines = numberedTexts(206);
    // In Hungarian the label is put together from three lines: 106 and 107 are joined with blanks
    // to "szabad a(z) ", and 108 gets a hyphen in front to become "-ból".
    lines[106] = QStringLiteral("szabad");
    lines[107] = QStringLiteral("a(z)");
    lines[108] = QStringLiteral("ból");
    LanguageTable table;
    ASSERT_TRUE(table.loadBytes(utf8WithBom(lines), false));
    EXPECT_EQ(table.freeSpaceBefore(), QStringLiteral("szabad a(z) "));
    EXPECT_EQ(table.freeSpaceAfter(), QStringLiteral("-ból"));

    lines[106] = QStringLiteral("free of ");
    lines[107] = QStringLiteral("total");
    ASSERT_TRUE(table.loadBytes(utf8WithBom(lines), true));
    EXPECT_EQ(table.freeSpaceBefore(), QStringLiteral("free of "));
    EXPECT_EQ(table.freeSpaceAfter(), QStringLiteral("total"));
}

TEST(LanguageTable, FilesAreFoundBesideTheProgramThenInShare) {
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("bin"));
    // The second place searched is share/tandrel beside the program's folder, so the two must have
    // the same parent.
    const QString share = root.filePath(QStringLiteral("share/tandrel"));
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(share));

    LanguageTable table;
    EXPECT_FALSE(table.load(bin, true));
    expectBuiltIns(table);

    QStringList english = numberedTexts(206);
    english[9] = QStringLiteral("from share");
    ASSERT_TRUE(writeAll(share + QStringLiteral("/EN.lng"), utf8WithBom(english)));
    EXPECT_TRUE(table.load(bin, true));
    EXPECT_EQ(table.text(9), QStringLiteral("from share"));
    // The flag given to load() is what the table reports; nothing in the numbered texts says which
    // language they are.
    EXPECT_TRUE(table.isEnglish());
    // The other language is a different file.
    EXPECT_FALSE(table.load(bin, false));

    // The program's own folder comes first, and its file decides even when it is wrong.
    ASSERT_TRUE(writeAll(bin + QStringLiteral("/EN.lng"), utf8WithBom(numberedTexts(205))));
    // The search goes by whether the file is there, not by whether it can be used.
    EXPECT_EQ(LanguageTable::findFile(bin, true), bin + QStringLiteral("/EN.lng"));
    // The valid file in share is still there, but a bad one in the program's own folder is not
    // passed over in its favour.
    EXPECT_FALSE(table.load(bin, true));
    expectBuiltIns(table);
}

TEST(LanguageTable, UnusableFilesAreNotLoaded) {
    QTemporaryDir dir;
    LanguageTable table;
    EXPECT_FALSE(table.loadFile(dir.filePath(QStringLiteral("missing.lng")), false));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("HUN.lng")));
    EXPECT_FALSE(table.loadFile(dir.filePath(QStringLiteral("HUN.lng")), false));
    const QString pipe = dir.filePath(QStringLiteral("EN.lng"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    {
        // The watch must be in place before the load. Opening a pipe can block until its other end
        // is opened, so the table has to turn it down without opening it at all.
        const FifoWatch watch(QFile::encodeName(pipe));
        EXPECT_FALSE(table.loadFile(pipe, true));
        EXPECT_FALSE(watch.opened());
    }

    // 206 lines, but too large to be a language file.
    QStringList lines = numberedTexts(206);
    // The first line alone has as many characters as the size limit, so the file is over it while
    // the line count stays right. Size is then the only reason to refuse it.
    lines[0] = QString(LanguageTable::MaxFileSize, u'x');
    const QString big = dir.filePath(QStringLiteral("big.lng"));
    ASSERT_TRUE(writeAll(big, utf8WithBom(lines)));
    EXPECT_FALSE(table.loadFile(big, false));
    expectBuiltIns(table);
}

TEST(LanguageTable, SaysWhyAFileWasNotLoaded) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.lng")));
    ASSERT_TRUE(
        writeAll(dir.filePath(QStringLiteral("short.lng")), utf8WithBom(numberedTexts(205))));
    ASSERT_TRUE(
        writeAll(dir.filePath(QStringLiteral("good.lng")), utf8WithBom(numberedTexts(206))));
    struct Case {
        const char* file;
        bool english;
        const char* reason; // empty: loaded
    };
    const Case cases[] = {
        {"missing.lng", true, "No such file or directory"},
        {"folder.lng", false, "Is a directory"},
        {"short.lng", true, "205 lines instead of 206"},
        {"short.lng", false, "205 sor 206 helyett"},
        {"good.lng", false, ""},
    };
    LanguageTable table;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        EXPECT_EQ(table.loadFile(path, c.english), *c.reason == 0) << c.file;
        // The message is the full path, a CR and the reason. The line count is reported in the
        // language asked for, while the system's own reasons are expected in English even for a
        // Hungarian file.
        const QString expected = *c.reason ? path + u'\r' + QString::fromUtf8(c.reason) : QString();
        // The good file comes last in the same table, so this also shows that a successful load
        // clears the earlier error.
        EXPECT_EQ(table.loadError(), expected) << c.file;
    }
    // Neither folder has the file: its name and the reason.
    EXPECT_FALSE(table.load(dir.path(), true));
    // A search covers more than one folder, so the message names the file alone and not a path.
    EXPECT_EQ(table.loadError(), QStringLiteral("EN.lng\rNo such file or directory"));
}

TEST(ShippedLanguageFiles, LoadWithTheirTexts) {
    for (const bool english : {false, true}) {
        const QString path = DataFolder + u'/' + LanguageTable::fileName(english);
        const QByteArray bytes = readAll(path);
        ASSERT_FALSE(bytes.isEmpty()) << path.toStdString();
        // Both files: UTF-8 with a byte-order mark, every line ended by CR LF.
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        // The three equal counts belong together: if CR LF, LF and CR each occur 206 times, no LF
        // or CR stands alone.
        EXPECT_EQ(bytes.count("\r\n"), LanguageTable::LineCount);
        EXPECT_EQ(bytes.count('\n'), LanguageTable::LineCount);
        EXPECT_EQ(bytes.count('\r'), LanguageTable::LineCount);

        LanguageTable table;
        ASSERT_TRUE(table.load(DataFolder, english));
        for (int i = 0; i < LanguageTable::LineCount; ++i) {
            EXPECT_FALSE(table.text(i).trimmed().isEmpty()) << i;
            // The replacement character would mean that some bytes could not be decoded.
            EXPECT_FALSE(table.text(i).contains(QChar::ReplacementCharacter)) << i;
        }
    }
}

TEST(ShippedLanguageFiles, DesignedCaptions) {
    struct Case {
        int line;
        const char* hungarian;
        const char* english;
    };
    const std::vector<Case> cases = {
        {9, "F3 Nézőke", "F3 View"},
        {10, "F4 Szerkesztés", "F4 Edit"},
        {11, "F5 Másolás", "F5 Copy"},
        {12, "F6 Áthelyezés", "F6 Move"},
        {13, "F7 Új könyvtár", "F7 New folder"},
        {14, "F8 Törlés", "F8 Delete"},
        {15, "ALT + F4 Kilépés", "Alt+F4 Exit"},
        {72, "Tulajdonságok", "Properties"},
        {81, "Futtatás rendszergazdaként", "Run as administrator"},
        {84, "UnZip", "UnZip"},
        {85, "Zip", "Zip"},
        {102, "Név", "Name"},
        {103, "Kit", "Ext"},
        {104, "Méret", "Size"},
        {105, "Dátum", "Date"},
        {166, "gyökér", "Root"},
        {168, "mappa", "folders"},
        {169, "fájl", "files"},
        {170, "Magyar", "Hungarian"},
        {171, "Angol", "English"},
    };
    LanguageTable hungarian;
    LanguageTable english;
    ASSERT_TRUE(hungarian.load(DataFolder, false));
    ASSERT_TRUE(english.load(DataFolder, true));
    for (const Case& c : cases) {
        EXPECT_EQ(hungarian.text(c.line), QString::fromUtf8(c.hungarian)) << c.line;
        EXPECT_EQ(english.text(c.line), QString::fromUtf8(c.english)) << c.line;
    }

    // The drive-size label assembled from the pieces reads as a phrase in both languages.
    const auto label = [](const LanguageTable& t) {
        // A fixed locale keeps the comma and the point in 1,234.00 whatever the system is set to.
        const QLocale c(QLocale::English, QLocale::UnitedStates);
        // The pieces bring their own blanks, as nothing is added between them and the numbers.
        return QStringLiteral("/  ") + c.toString(1234.0, 'f', 2) + QStringLiteral(" KB ") +
               t.freeSpaceBefore() + c.toString(5678.0, 'f', 2) + QStringLiteral(" KB ") +
               t.freeSpaceAfter();
    };
    EXPECT_EQ(label(english), QStringLiteral("/  1,234.00 KB free of 5,678.00 KB total"));
    EXPECT_EQ(label(hungarian), QStringLiteral("/  1,234.00 KB szabad a(z) 5,678.00 KB -ból"));

    // Hungarian texts all exist in the single-byte code page of the Hungarian interface.
    QStringList all;
    for (int i = 0; i < LanguageTable::LineCount; ++i) {
        all.append(hungarian.text(i));
    }
    LanguageTable fromCp1250;
    // The cp1250() helper checks each character of the 206 texts as it encodes them, and the load
    // then shows that the result decodes without a byte-order mark.
    ASSERT_TRUE(fromCp1250.loadBytes(cp1250(all), false));
    EXPECT_EQ(fromCp1250.text(9), hungarian.text(9));
}

} // namespace
