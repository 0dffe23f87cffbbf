// The properties window, the rules of which items F2 shows, and the desktop link.
#include "fileops/shellrules.h"
#include "fileops/ui/propertiesdialog.h"
#include "panels/panelstate.h"
#include "platform/desktopshortcut.h"
#include "support/panelwait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeBytes(const QString& path, qsizetype size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}

TFileEntry entry(const QString& folder, const QString& name, bool shellItem = false) {
    TFileEntry e;
    e.folder = folder;
    e.RealName = name;
    if (shellItem) {
        e.ShellNameSpace = true;
        e.setShellNames(name, QStringLiteral("::trash/") + name, QString());
    }
    return e;
}

} // namespace

TEST(PropertiesDialog, OneFileShowsWhatItIs) {
    QTemporaryDir dir;
    const QString file = dir.filePath("report.txt");
    writeBytes(file, 1234567);
    ::chmod(file.toUtf8().constData(), 0640);
    PropertiesDialog dialog(QStringList{file}, true);
    ASSERT_TRUE(waitUntil([&] { return !dialog.reading(); }));
    EXPECT_EQ(dialog.value("name"), "report.txt");
    EXPECT_EQ(dialog.value("location"), dir.path());
    EXPECT_EQ(dialog.value("size"), "1,234,567 (1.18 MiB)");
    EXPECT_EQ(dialog.value("type"), "plain text document");
    EXPECT_EQ(dialog.value("permissions"), "rw-r-----  (0640)");
    EXPECT_FALSE(dialog.value("modified").isEmpty());
    EXPECT_FALSE(dialog.summing());
}

TEST(PropertiesDialog, ALinkNamesItsTargetAndAMissingItemItsReason) {
    QTemporaryDir dir;
    ASSERT_EQ(::symlink("/nowhere/at/all", dir.filePath("dangling").toUtf8().constData()), 0);
    PropertiesDialog link(QStringList{dir.filePath("dangling")}, true);
    ASSERT_TRUE(waitUntil([&] { return !link.reading(); }));
    EXPECT_EQ(link.value("linkTarget"), "/nowhere/at/all");
    EXPECT_TRUE(link.value("type").startsWith("Link to "));

    PropertiesDialog gone(QStringList{dir.filePath("gone")}, true);
    ASSERT_TRUE(waitUntil([&] { return !gone.reading(); }));
    EXPECT_EQ(gone.value("error"), "No such file or directory");
}

TEST(PropertiesDialog, FolderSizesAreSummedOnAWorkerWithoutFollowingLinks) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("tree/deep");
    writeBytes(dir.filePath("tree/a"), 1000);
    writeBytes(dir.filePath("tree/deep/b"), 24);
    // A link to a big folder must not count.
    ASSERT_EQ(::symlink("/usr", dir.filePath("tree/usr").toUtf8().constData()), 0);
    PropertiesDialog dialog(QStringList{dir.filePath("tree")}, true);
    ASSERT_TRUE(waitUntil([&] { return !dialog.reading(); }));
    EXPECT_TRUE(dialog.summing());
    EXPECT_TRUE(waitUntil([&] { return !dialog.summing(); }));
    EXPECT_EQ(dialog.value("size"), "1,024 (1.00 KiB)");
    EXPECT_EQ(dialog.value("contents"), "3 items");
}

TEST(PropertiesDialog, SeveralItemsShowCountAndTotal) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("f");
    writeBytes(dir.filePath("f/inner"), 100);
    writeBytes(dir.filePath("a"), 10);
    writeBytes(dir.filePath("b"), 5);
    PropertiesDialog dialog(QStringList{dir.filePath("a"), dir.filePath("b"), dir.filePath("f")},
                            false);
    ASSERT_TRUE(waitUntil([&] { return !dialog.reading(); }));
    EXPECT_EQ(dialog.value("count"), QString::fromUtf8("2 fájl, 1 könyvtár"));
    EXPECT_EQ(dialog.value("location"), dir.path());
    EXPECT_TRUE(waitUntil([&] { return !dialog.summing(); }));
    EXPECT_EQ(dialog.value("size"), QString::fromUtf8("115 bájt"));
}

TEST(PropertiesDialog, ASizeUnderAKibibyteNamesItsUnit) {
    struct Case {
        qsizetype bytes;
        bool english;
        const char* size;
    };
    const Case cases[] = {
        {0, true, "0 bytes"},       {1, true, "1 byte"},    {10, true, "10 bytes"},
        {1023, true, "1023 bytes"}, {10, false, "10 bájt"}, {1024, true, "1,024 (1.00 KiB)"},
    };
    QTemporaryDir dir;
    writeBytes(dir.filePath("empty"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QString file = dir.filePath(QString::number(c.bytes));
        writeBytes(file, c.bytes);
        PropertiesDialog one(QStringList{file}, c.english);
        ASSERT_TRUE(waitUntil([&] { return !one.reading(); }));
        EXPECT_EQ(one.value("size"), QString::fromUtf8(c.size));
        PropertiesDialog several(QStringList{file, dir.filePath("empty")}, c.english);
        ASSERT_TRUE(waitUntil([&] { return !several.reading(); }));
        EXPECT_EQ(several.value("size"), QString::fromUtf8(c.size)) << "the total";
    }
}

TEST(PropertiesDialog, ClosingStopsTheSumWithoutWaiting) {
    // A whole system tree takes long to sum; the window goes at once.
    auto dialog = std::make_unique<PropertiesDialog>(QStringList{QStringLiteral("/usr")}, true);
    EXPECT_TRUE(dialog->summing());
    dialog.reset();
    SUCCEED();
}

TEST(PropertiesDialog, ADriveShowsItsMountAndSpace) {
    platform::DriveProperties drive;
    drive.volume.mountPoint = "/media/usb";
    drive.volume.device = "/dev/sdb1";
    drive.volume.fsType = "vfat";
    drive.volume.label = "STICK";
    drive.space = platform::SpaceInfo{1024, 4096};
    PropertiesDialog dialog(drive, true);
    EXPECT_EQ(dialog.value("label"), "STICK");
    EXPECT_EQ(dialog.value("device"), "/dev/sdb1");
    EXPECT_EQ(dialog.value("fsType"), "vfat");
    EXPECT_EQ(dialog.value("capacity"), "4,096 (4.00 KiB)");
    EXPECT_EQ(dialog.value("used"), "3,072 (3.00 KiB)");
    EXPECT_EQ(dialog.value("free"), "1,024 (1.00 KiB)");

    drive.space.reset();
    PropertiesDialog silent(drive, true);
    EXPECT_EQ(silent.value("capacity"), "(the drive does not answer)");
}

TEST(ShellRules, WhichItemsF2Shows) {
    PanelState state;
    state.folder = "/data/";
    state.entries = {entry("/data/", ".."), entry("/data/", "a"), entry("/data/", "b"),
                     entry("/data/", "t", true)};
    const auto resolve = [](const QString& name) {
        return name == "::trash/t" ? QStringLiteral("/trash/files/t") : QString();
    };
    // ".." stands for the folder itself; a shell item is resolved.
    EXPECT_EQ(ShellRules::propertiesPaths(state, {0, 1, 3}, resolve),
              (QStringList{"/data/", "/data/a", "/trash/files/t"}));

    // With 20 or more rows selected, shell items are left out.
    for (int i = 0; i < 20; ++i) {
        state.entries.push_back(entry("/data/", QString("n%1").arg(i)));
    }
    std::vector<int> many{3};
    for (int i = 4; i < 24; ++i) {
        many.push_back(i);
    }
    const QStringList paths = ShellRules::propertiesPaths(state, many, resolve);
    EXPECT_EQ(paths.size(), 20);
    EXPECT_FALSE(paths.contains("/trash/files/t"));

    // Several fonts show only the first one's properties.
    PanelState fonts;
    fonts.folder = ShellRules::fontsFolder() + "/truetype/";
    fonts.entries = {entry(fonts.folder, "a.ttf"), entry(fonts.folder, "b.ttf")};
    EXPECT_EQ(ShellRules::propertiesPaths(fonts, {0, 1}, resolve),
              QStringList{fonts.folder + "a.ttf"});
}

TEST(ShellRules, OnlyProgramsRunAsAdministrator) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray content;
        mode_t mode;
        bool runs;
    } cases[] = {
        {"script.sh", "#!/bin/sh\necho hi\n", 0755, true},
        {"program",
         "\x7f"
         "ELF\x02\x01\x01",
         0755, true},
        {"SETUP.EXE", "MZ\x90\x00", 0755, false},
        {"notes.txt", "#!/bin/sh\n", 0644, false},
        {"plain", "hello", 0755, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        ::chmod(path.toUtf8().constData(), c.mode);
        EXPECT_EQ(ShellRules::runsAsAdministrator(path), c.runs);
    }
    EXPECT_FALSE(ShellRules::runsAsAdministrator(dir.path()));
}

TEST(DesktopShortcut, ALinkEntryForAFileOrFolderReplacesAnOldOne) {
    QTemporaryDir dir;
    const QString desktop = dir.filePath("Desktop");
    const QString target = dir.filePath("my report %1.txt");
    QString written;
    ASSERT_EQ(platform::DesktopShortcut::write(target, desktop, &written), 0);
    EXPECT_EQ(written, desktop + "/my report %1.txt.desktop");
    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_EQ(text, "[Desktop Entry]\nType=Link\nName=my report %1.txt\nURL=file://" +
                        QFile::encodeName(dir.path()).toPercentEncoding("/") +
                        "/my%20report%20%251.txt\n");
    f.close();
    EXPECT_TRUE(QFileInfo(written).isExecutable());

    // Writing again replaces the entry.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("stale");
    f.close();
    ASSERT_EQ(platform::DesktopShortcut::write(target, desktop, &written), 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("[Desktop Entry]"));

    // The desktop folder follows HOME when user-dirs.dirs says nothing.
    EXPECT_EQ(platform::DesktopShortcut::desktopFolder(), QDir::homePath() + "/Desktop");
}
