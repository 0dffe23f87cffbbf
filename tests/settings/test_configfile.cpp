#include "platform/volumes.h"
#include "settings/configfile.h"
#include "support/fakevolumes.h"
#include "support/stderrcapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <utility>

namespace {

const QSize Screen(1920, 1080);

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes of a literal that holds NUL bytes.
template <std::size_t N> QByteArray bytesOf(const char (&literal)[N]) {
    return QByteArray(literal, N - 1);
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

platform::Volume volume(const char* mountPoint) {
    platform::Volume v;
    v.mountPoint = QString::fromUtf8(mountPoint);
    v.device = QStringLiteral("/dev/fake");
    v.fsType = QStringLiteral("ext4");
    return v;
}

// Drives "/" and "/media/usb" (ready) and "/media/cd" (no medium); a file system made of
// the folders and files the test names.
class ConfigFileTest : public ::testing::Test {
protected:
    ConfigFileTest() {
        volumes.list = {
            {volume("/"), platform::SpaceInfo{1000, 2000}},
            {volume("/media/usb"), platform::SpaceInfo{10, 20}},
            {volume("/media/cd"), std::nullopt},
        };
        folders = {QStringLiteral("/"),
                   QStringLiteral("/home/user"),
                   QStringLiteral("/home/user/Projects"),
                   QStringLiteral("/media/usb"),
                   QStringLiteral("/media/usb/docs"),
                   QStringLiteral("/srv/data")};
        fs.folderUsable = [this](const QString& p) { return folders.contains(p); };
        fs.folderExists = [this](const QString& p) { return folders.contains(p); };
        fs.exists = [this](const QString& p) { return folders.contains(p) || files.contains(p); };
        fs.setCurrentFolder = [this](const QString& p) { currentFolder = p; };
    }

    QString path() const { return dir.filePath(QStringLiteral("vxcmd.ini")); }
    ConfigFile config() const { return ConfigFile(path(), volumes, fs); }

    void writeFile(const QByteArray& text) { ASSERT_TRUE(writeAll(path(), text)); }

    AppConfig readFile(const QByteArray& text, AppConfig start = AppConfig{}) {
        writeAll(path(), text);
        ConfigFile file = config();
        const ConfigFile::ReadResult result = file.read(start, Screen);
        EXPECT_FALSE(result.firstStart);
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        return start;
    }

    QTemporaryDir dir;
    platform::FakeVolumes volumes;
    QSet<QString> folders;
    QSet<QString> files;
    FileSystemAccess fs;
    QString currentFolder;
};

TEST_F(ConfigFileTest, NoFileGivesFirstStartDefaults) {
    AppConfig c;
    c.english = false;
    c.style = 3;
    c.leftPanel.folder = QStringLiteral("/home/user");
    ConfigFile file = config();
    const ConfigFile::ReadResult result = file.read(c, Screen);
    EXPECT_TRUE(result.firstStart);
    for (const PanelSetting* p : {&c.leftPanel, &c.rightPanel}) {
        EXPECT_EQ(p->drive, QStringLiteral("/"));
        EXPECT_EQ(p->folder, QStringLiteral("/"));
        EXPECT_EQ(p->filters, QStringList{QStringLiteral("*")});
        EXPECT_TRUE(p->tabs.isEmpty());
    }
    EXPECT_TRUE(c.english);
    EXPECT_EQ(c.style, 12);
    EXPECT_TRUE(c.applyStyle);
    EXPECT_EQ(c.listFont, (FontSetting{QStringLiteral("Segoe UI"), 9, 0, 1, 0}));
    EXPECT_EQ(c.cbColor, 16777215);
    EXPECT_TRUE(c.confirmCopy && c.confirmDelete && c.confirmMove);
    EXPECT_TRUE(c.threadCopy && c.threadDelete && c.threadMove);
    EXPECT_FALSE(QFile::exists(path())); // nothing is written before exit
}

TEST_F(ConfigFileTest, UnreadableFileStartsWithDefaultsAndIsLeftAlone) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("vxcmd.ini")));
    AppConfig c;
    ConfigFile file = config();
    EXPECT_TRUE(file.read(c, Screen).firstStart);
    EXPECT_TRUE(c.english);
    // Not written over: standard error says so, no question at exit.
    StderrCapture capture;
    QString error;
    EXPECT_TRUE(file.write(c, &error)) << error.toStdString();
    EXPECT_TRUE(capture.text().contains("not written"));
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(ConfigFileTest, GarbageFileKeepsCurrentValuesAndNextWriteIsClean) {
    const QByteArray garbage = bytesOf("\x01\xff\xfe garbage\0\0[MainForm\nWidth=abc\nHeight=\n"
                                       "[zz]\nq=1\n[MainForm]\nFIL1Rendezes=77\n"
                                       "Styles=999999999999\n[Vegyes]\nTorlesMegerositese=0\n\xc3");
    AppConfig start;
    start.width = 1111;
    start.height = 777;
    const AppConfig c = readFile(garbage, start);
    EXPECT_EQ(c.width, 1111);
    EXPECT_EQ(c.height, 777);
    EXPECT_EQ(c.leftPanel.sortColumn, 0);
    EXPECT_EQ(c.style, 12);
    EXPECT_FALSE(c.confirmDelete);
    EXPECT_TRUE(c.confirmCopy);
    EXPECT_EQ(c.leftPanel.folder, QStringLiteral("/"));
    EXPECT_EQ(c.leftPanel.filters, QStringList{QStringLiteral("*")});

    ASSERT_TRUE(config().write(c));
    const QByteArray written = readAll(path());
    EXPECT_FALSE(written.contains("garbage"));
    EXPECT_FALSE(written.contains("[zz]"));
    EXPECT_EQ(QString::fromUtf8(written).toUtf8(), written);
    EXPECT_TRUE(written.startsWith("[MainForm]\nWidth=1111\nHeight=777\n"));
}

TEST_F(ConfigFileTest, WindowPlaceChecks) {
    struct Case {
        const char* lines;
        int width, height, top, left;
    };
    // Screen 1920 x 1080; the struct's current values are 1024 x 700 at (0, 0).
    const std::vector<Case> cases = {
        {"Width=401\nHeight=401\nTop=-9\nLeft=0", 401, 401, -9, 0},
        {"Width=400\nHeight=400\nTop=-10\nLeft=5", 960, 540, 540, 5},
        {"Width=3840\nHeight=5000\nTop=1040\nLeft=1919", 960, 5000, 1040, 1919},
        {"Width=3839\nTop=1041\nLeft=1920", 3839, 700, 540, 0},
        {"Width=1000\nLeft=-499", 1000, 700, 0, -499},
        {"Width=1000\nLeft=-500", 1000, 700, 0, 0},
        // The Left check uses the width just set: 400 became 960.
        {"Width=400\nLeft=-479", 960, 700, 0, -479},
        {"Width=400\nLeft=-480", 960, 700, 0, 0},
        {"Width=x\nHeight=\nTop=junk", 1024, 700, 0, 0},
    };
    for (const Case& c : cases) {
        const AppConfig r = readFile(QByteArray("[MainForm]\n") + c.lines + "\n");
        EXPECT_EQ(r.width, c.width) << c.lines;
        EXPECT_EQ(r.height, c.height) << c.lines;
        EXPECT_EQ(r.top, c.top) << c.lines;
        EXPECT_EQ(r.left, c.left) << c.lines;
    }
}

TEST_F(ConfigFileTest, StyleAndSortChecks) {
    struct Case {
        const char* lines;
        int style;
        bool apply;
        int sort1, sort2;
        bool asc1, asc2;
    };
    const std::vector<Case> cases = {
        {"Styles=40", 0, false, 0, 0, false, false},
        {"Styles=39\nFIL1Rendezes=4\nFIL2Rendezes=3\nAscending1=1\nAscending2=7", 39, true, 4, 3,
         true, true},
        {"Styles=0\nFIL1Rendezes=5\nFIL2Rendezes=-1\nAscending1=0", 0, true, 0, 0, false, false},
        {"Styles=-1", -1, true, 0, 0, false, false}, // the desktop's own look
        {"Styles=-2", -2, false, 0, 0, false, false},
        {"Styles=abc", 12, true, 0, 0, false, false},
        {"FIL1Rendezes=2", 12, true, 2, 0, false, false},
    };
    for (const Case& c : cases) {
        const AppConfig r = readFile(QByteArray("[MainForm]\n") + c.lines + "\n");
        EXPECT_EQ(r.style, c.style) << c.lines;
        EXPECT_EQ(r.applyStyle, c.apply) << c.lines;
        EXPECT_EQ(r.leftPanel.sortColumn, c.sort1) << c.lines;
        EXPECT_EQ(r.rightPanel.sortColumn, c.sort2) << c.lines;
        EXPECT_EQ(r.leftPanel.ascending, c.asc1) << c.lines;
        EXPECT_EQ(r.rightPanel.ascending, c.asc2) << c.lines;
    }
}

TEST_F(ConfigFileTest, DriveAndFolderChecks) {
    folders.insert(QStringLiteral("home/user"));
    folders.insert(QStringLiteral("/media/usbstick"));
    struct Case {
        const char* drive;
        const char* folder;
        const char* expectedDrive;
        const char* expectedFolder;
    };
    const std::vector<Case> cases = {
        {"/media/usb", "/media/usb/docs/", "/media/usb", "/media/usb/docs"},
        // A folder on another drive than the stored drive: the drive itself is listed.
        {"/media/usb", "/home/user", "/media/usb", "/media/usb"},
        {"/", "/home/user//", "/", "/home/user"},
        {"/media/gone", "/home/user", "/", "/home/user"},
        {"/media/cd", "/media/cd/x", "/", "/"},
        {"/", "/home/deleted", "/", "/"},
        {"/", "home/user", "/", "/"},
        {"", "", "/", "/"},
        {"C:", "C:\\Users", "/", "/"},
        {"/media/usb", "/media/usbstick", "/media/usb", "/media/usb"},
    };
    for (const Case& c : cases) {
        for (const bool right : {false, true}) {
            const QByteArray prefix = right ? "Jobb" : "Bal";
            const AppConfig r = readFile("[MainForm]\n" + prefix + "Drive=" + c.drive + "\n" +
                                         prefix + "Directory=" + c.folder + "\n");
            const PanelSetting& p = right ? r.rightPanel : r.leftPanel;
            EXPECT_EQ(p.drive, QString::fromUtf8(c.expectedDrive)) << c.drive << " " << c.folder;
            EXPECT_EQ(p.folder, QString::fromUtf8(c.expectedFolder)) << c.drive << " " << c.folder;
        }
    }
}

TEST_F(ConfigFileTest, CurrentItemFallsBackToFolderAndProcessFolderFollowsLeftPanel) {
    files.insert(QStringLiteral("/home/user/a.txt"));
    AppConfig start;
    start.leftPanel.currentItem = QStringLiteral("/home/user/a.txt");
    start.rightPanel.currentItem = QStringLiteral("/home/user/gone.txt");
    const AppConfig r = readFile("[MainForm]\nBalDirectory=/home/user\nJobbDirectory=/srv/data\n"
                                 "[MenteshezmyFileName]\nMenteshezFileName=/srv/data/x\n",
                                 start);
    EXPECT_EQ(r.leftPanel.currentItem, QStringLiteral("/home/user/a.txt"));
    EXPECT_EQ(r.rightPanel.currentItem, QStringLiteral("/srv/data"));
    EXPECT_EQ(r.rememberedItem, QStringLiteral("/srv/data/x"));
    EXPECT_EQ(currentFolder, QStringLiteral("/home/user"));
}

TEST_F(ConfigFileTest, TabsAreRestoredWithoutVanishedFolders) {
    const AppConfig r = readFile("[MainForm]\nBalDirectory=/home/user\n"
                                 "[balfilefulek]\n/home/user=0\n/home/deleted=1\n/=2\n"
                                 "/media/usb=3\n/home/user/Projects=4\n::trash=5\n"
                                 "[F1ActPage]\nBPC=2\n"
                                 "[jobbfilefulek]\n/srv/data=0\n/media/usb/docs=1\n/srv/data=2\n");
    EXPECT_EQ(r.leftPanel.tabs,
              (QStringList{QStringLiteral("/home/user"), QStringLiteral("/"),
                           QStringLiteral("/media/usb"), QStringLiteral("/home/user/Projects")}));
    EXPECT_EQ(r.leftPanel.tabCaptions,
              (QStringList{QStringLiteral("user"), QStringLiteral("/"), QStringLiteral("usb"),
                           QStringLiteral("Projects")}));
    // BPC named "/", which is the second tab once the deleted one is gone.
    EXPECT_EQ(r.leftPanel.activeTab, 1);
    // Repeated folders are separate tabs.
    EXPECT_EQ(r.rightPanel.tabs.size(), 3);
    EXPECT_EQ(r.rightPanel.activeTab, 0);
}

TEST_F(ConfigFileTest, ActiveTabIndexChecks) {
    struct Case {
        const char* bpc;
        int expected;
    };
    for (const Case& c :
         {Case{"1", 1}, Case{"2", 2}, Case{"3", 0}, Case{"256", 0}, Case{"-1", 0}, Case{"x", 0}}) {
        const AppConfig r =
            readFile(QByteArray("[balfilefulek]\n/home/user=0\n/srv/data=1\n/=2\n[F1ActPage]\n"
                                "BPC=") +
                     c.bpc + "\n");
        EXPECT_EQ(r.leftPanel.activeTab, c.expected) << c.bpc;
    }
}

TEST_F(ConfigFileTest, TheActiveTabFollowsTheTabsThatAreDropped) {
    // Tabs A (/srv/data), B (/home/user), C (/media/usb); "gone" marks a folder deleted since.
    struct Case {
        const char* tabs;
        const char* bpc;
        int expected;
    };
    const Case cases[] = {
        {"/gone/a=0\n/home/user=1\n/media/usb=2\n", "1", 0}, // A went: B stays active
        {"/gone/a=0\n/home/user=1\n/media/usb=2\n", "2", 1}, // A went: C stays active
        {"/srv/data=0\n/gone/b=1\n/media/usb=2\n", "1", 1},  // B itself went: C takes it
        {"/srv/data=0\n/home/user=1\n/gone/c=2\n", "2", 1},  // the last went: B before it
        {"/srv/data=0\n/gone/b=1\n/media/usb=2\n", "0", 0},  // one after it went: A stays
        {"/gone/a=0\n/home/user=1\n/media/usb=2\n", "3", 0}, // beyond the tabs: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tabs) + " BPC=" + c.bpc);
        const AppConfig r =
            readFile(QByteArray("[balfilefulek]\n") + c.tabs + "[F1ActPage]\nBPC=" + c.bpc + "\n");
        EXPECT_EQ(r.leftPanel.activeTab, c.expected);
    }
}

TEST_F(ConfigFileTest, TabDriveFollowsTheListedFolder) {
    // The active tab is on the USB drive, but the panel keeps listing its folder on "/".
    const AppConfig r = readFile("[MainForm]\nBalDrive=/\nBalDirectory=/home/user\n"
                                 "[balfilefulek]\n/media/usb/docs=0\n[F1ActPage]\nBPC=0\n");
    EXPECT_EQ(r.leftPanel.folder, QStringLiteral("/home/user"));
    EXPECT_EQ(r.leftPanel.drive, QStringLiteral("/"));

    const AppConfig usb = readFile("[MainForm]\nBalDrive=/media/usb\nBalDirectory=/media/usb/docs\n"
                                   "[balfilefulek]\n/home/user=0\n");
    EXPECT_EQ(usb.leftPanel.drive, QStringLiteral("/media/usb"));
}

TEST_F(ConfigFileTest, TooManyTabsAreCut) {
    QByteArray text = "[balfilefulek]\n";
    for (int i = 0; i < 300; ++i) {
        folders.insert(QStringLiteral("/t/%1").arg(i));
        text += "/t/" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    }
    const AppConfig cut = readFile(text);
    ASSERT_EQ(cut.leftPanel.tabs.size(), ConfigFile::MaxTabs);
    EXPECT_EQ(cut.leftPanel.tabs.front(), QStringLiteral("/t/0"));
    EXPECT_EQ(cut.leftPanel.tabs.back(), QStringLiteral("/t/254"));

    // A damaged file with 100,000 tabs: each folder check touches the disk, so only as many
    // are checked as it takes to find the tabs that are kept, vanished ones included.
    text = "[balfilefulek]\n/gone=0\n";
    for (int i = 0; i < 100000; ++i) {
        text += "/t/" + QByteArray::number(i % 300) + "=" + QByteArray::number(i) + "\n";
    }
    int checks = 0;
    fs.folderUsable = [this, &checks](const QString& p) {
        checks += p.startsWith(QStringLiteral("/t/")) || p == QStringLiteral("/gone");
        return folders.contains(p);
    };
    const AppConfig many = readFile(text);
    EXPECT_EQ(many.leftPanel.tabs.size(), ConfigFile::MaxTabs);
    EXPECT_EQ(many.leftPanel.tabs.front(), QStringLiteral("/t/0"));
    EXPECT_LE(checks, ConfigFile::MaxTabs + 1);
    // All vanished: the checks stop at a bound all the same.
    text = "[balfilefulek]\n";
    for (int i = 0; i < 100000; ++i) {
        text += "/gone/" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    }
    checks = 0;
    fs.folderUsable = [&checks](const QString&) {
        ++checks;
        return false;
    };
    EXPECT_TRUE(readFile(text).leftPanel.tabs.isEmpty());
    EXPECT_LE(checks, ConfigFile::MaxTabKeys + 10);
}

TEST_F(ConfigFileTest, LongHistoryIsCutAndItsSectionErased) {
    QByteArray text = "[Hist1]\n";
    for (int i = 0; i < 35; ++i) {
        text += "/h/" + QByteArray::number(100 - i) + "/=" + QByteArray::number(i) + "\n";
    }
    text += "[hist2]\n/Home/A/=0\n/home/a/=1\n";
    const AppConfig r = readFile(text);
    ASSERT_EQ(r.leftPanel.history.size(), 30);
    EXPECT_EQ(r.leftPanel.history.first(), QStringLiteral("/h/100/"));
    EXPECT_EQ(r.leftPanel.history.last(), QStringLiteral("/h/71/"));
    EXPECT_EQ(r.rightPanel.history,
              (QStringList{QStringLiteral("/Home/A/"), QStringLiteral("/home/a/")}));
    // The reading flushed the erased section.
    EXPECT_FALSE(readAll(path()).contains("/h/"));

    ASSERT_TRUE(config().write(r));
    IniFile back;
    back.load(path());
    const QStringList written = back.keys(QStringLiteral("hist1"));
    ASSERT_EQ(written.size(), 30);
    EXPECT_EQ(written.first(), QStringLiteral("/h/100/"));
    EXPECT_EQ(written[1], QStringLiteral("/h/71/"));
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
    EXPECT_EQ(back.keys(QStringLiteral("hist2")),
              (QStringList{QStringLiteral("/Home/A/"), QStringLiteral("/home/a/")}));
}

TEST_F(ConfigFileTest, FiltersAndFlags) {
    const AppConfig r = readFile("[Filter]\n*.TXT=0\n*=1\n*.doc=2\n"
                                 "[lang]\ntype=1\n[Vegyes]\nMasolasMegerositese=0\n"
                                 "AthelyezesMegerositese=0\n[MultiThread]\nMultiThreadCopy=0\n"
                                 "MultiThreadMove=0\n[win1]\nFILColor=-16777211\n");
    const QStringList masks{QStringLiteral("*.TXT"), QStringLiteral("*"), QStringLiteral("*.doc")};
    EXPECT_EQ(r.leftPanel.filters, masks);
    EXPECT_EQ(r.rightPanel.filters, masks);
    EXPECT_TRUE(r.english);
    EXPECT_FALSE(r.confirmCopy);
    EXPECT_TRUE(r.confirmDelete);
    EXPECT_FALSE(r.confirmMove);
    EXPECT_FALSE(r.threadCopy);
    EXPECT_TRUE(r.threadDelete);
    EXPECT_FALSE(r.threadMove);
    EXPECT_EQ(r.listColor, -16777211);
}

AppConfig sampleConfig() {
    AppConfig c;
    c.width = 1300;
    c.height = 800;
    c.top = 10;
    c.left = 20;
    c.leftPanel.sortColumn = 1;
    c.leftPanel.ascending = true;
    c.rightPanel.sortColumn = 3;
    c.leftPanel.drive = QStringLiteral("/");
    c.leftPanel.folder = QStringLiteral("/home/user");
    c.rightPanel.drive = QStringLiteral("/media/usb");
    c.rightPanel.folder = QStringLiteral("/media/usb/docs");
    c.leftPanel.tabs = {QStringLiteral("/home/user/"), QStringLiteral("/media/usb")};
    c.leftPanel.activeTab = 1;
    c.leftPanel.history = {QStringLiteral("/srv/data/"), QStringLiteral("/home/user/")};
    c.leftPanel.filters = {QStringLiteral("*"), QStringLiteral("*.TXT")};
    c.rightPanel.filters = {QStringLiteral("*.txt"), QString()};
    c.rememberedItem = QStringLiteral("/home/user/a.txt");
    c.leftActive = false;
    c.style = 5;
    c.listColor = 15790320;
    c.listFont = FontSetting{QStringLiteral("DejaVu Sans"), 11, 255, 238, 3};
    c.english = true;
    c.confirmDelete = false;
    c.threadMove = false;
    return c;
}

TEST_F(ConfigFileTest, WriteOrderAndText) {
    ASSERT_TRUE(config().write(sampleConfig()));
    EXPECT_EQ(QString::fromUtf8(readAll(path())).toStdString(),
              "[MainForm]\nWidth=1300\nHeight=800\nTop=10\nLeft=20\nFIL1Rendezes=1\n"
              "Ascending1=1\nFIL2Rendezes=3\nAscending2=0\nBalDrive=/\n"
              "BalDirectory=/home/user\nJobbDrive=/media/usb\nJobbDirectory=/media/usb/docs\n"
              "Styles=5\n"
              "\n[MenteshezmyFileName]\nMenteshezFileName=/home/user/a.txt\n"
              "\n[Kivalasztott]\nKivalasztottFIL=0\n"
              "\n[balfilefulek]\n/home/user=0\n/media/usb=1\n"
              "\n[F1ActPage]\nBPC=1\n"
              "\n[win1]\nFILColor=15790320\n"
              "\n[hist1]\n/home/user/=0\n/srv/data/=1\n"
              "\n[FILTER]\n*=0\n*.txt=1\n"
              "\n[cbColor]\ncbColor=16777215\n"
              "\n[lang]\ntype=1\n"
              "\n[Vegyes]\nMasolasMegerositese=1\nTorlesMegerositese=0\n"
              "AthelyezesMegerositese=1\nShowHidden=1\n"
              "\n[MultiThread]\nMultiThreadCopy=1\nMultiThreadDelete=1\nMultiThreadMove=0\n"
              "\n[OrlaFont]\nName=DejaVu Sans\nCharSet=238\nColor=255\nSize=11\nStyle=3\n");
}

TEST_F(ConfigFileTest, WriteThenReadGivesTheSameSettings) {
    const QString odd = QStringLiteral("/srv/ a=b;[c]#%20 ");
    const QString odd2 = QStringLiteral("/srv/Ő\tő");
    folders.insert(odd);
    folders.insert(odd2);
    AppConfig c = sampleConfig();
    c.leftPanel.folder = odd;
    c.leftPanel.tabs = {odd, odd2, QStringLiteral("/")};
    c.leftPanel.activeTab = 2;
    c.rightPanel.tabs = {odd2};
    c.leftPanel.history = {odd + u'/', odd2 + u'/'};
    c.rightPanel.history = {QStringLiteral("/X/"), QStringLiteral("/x/")};
    c.leftPanel.filters = {QStringLiteral("*;=[x]*")};
    c.rightPanel.filters = {QStringLiteral(" *.a ")};
    c.hotlist.add(odd, QStringLiteral("odd"));
    c.hotlist.add(QStringLiteral("::trash"), QStringLiteral("Trash"));
    ASSERT_TRUE(config().write(c));

    AppConfig r;
    ConfigFile file = config();
    ASSERT_TRUE(file.read(r, Screen).error.isEmpty());
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.leftPanel.folder, odd);
    EXPECT_EQ(r.leftPanel.drive, QStringLiteral("/"));
    EXPECT_EQ(r.rightPanel.folder, c.rightPanel.folder);
    EXPECT_EQ(r.hotlist, c.hotlist);
    EXPECT_EQ(r.rightPanel.drive, c.rightPanel.drive);
    EXPECT_EQ(r.leftPanel.tabs, c.leftPanel.tabs);
    EXPECT_EQ(r.leftPanel.activeTab, 2);
    EXPECT_EQ(r.rightPanel.tabs, c.rightPanel.tabs);
    EXPECT_EQ(r.leftPanel.history, (QStringList{odd + u'/', odd2 + u'/'}));
    EXPECT_EQ(r.rightPanel.history, c.rightPanel.history);
    EXPECT_EQ(r.leftPanel.filters,
              (QStringList{QStringLiteral(" *.a "), QStringLiteral("*;=[x]*")}));
    EXPECT_EQ(r.leftPanel.sortColumn, 1);
    EXPECT_TRUE(r.leftPanel.ascending);
    EXPECT_EQ(r.rightPanel.sortColumn, 3);
    EXPECT_EQ(r.rememberedItem, c.rememberedItem);
    EXPECT_FALSE(r.leftActive);
    EXPECT_EQ(r.style, 5);
    EXPECT_EQ(r.listColor, c.listColor);
    EXPECT_TRUE(r.english);
    EXPECT_FALSE(r.confirmDelete);
    EXPECT_FALSE(r.threadMove);
    const FontSetting font = file.readListFont(FontSetting{});
    EXPECT_EQ(font.name, c.listFont.name);
    EXPECT_EQ(font.size, c.listFont.size);
    EXPECT_EQ(font.color, c.listFont.color);
    EXPECT_EQ(font.charset, c.listFont.charset);
}

TEST_F(ConfigFileTest, VanishedTabIsDroppedOnWriteAndActiveTabKept) {
    AppConfig c = sampleConfig();
    c.leftPanel.tabs = {QStringLiteral("/home/user"), QStringLiteral("/home/deleted"),
                        QStringLiteral("/srv/data"), QStringLiteral("::trash")};
    c.leftPanel.activeTab = 2;
    c.rightPanel.tabs = {QStringLiteral("/gone")};
    ASSERT_TRUE(config().write(c));
    IniFile back;
    back.load(path());
    EXPECT_EQ(back.keys(QStringLiteral("balfilefulek")),
              (QStringList{QStringLiteral("/home/user"), QStringLiteral("/srv/data")}));
    EXPECT_EQ(back.readInt(QStringLiteral("F1ActPage"), QStringLiteral("BPC"), -1), 1);
    EXPECT_FALSE(back.sectionExists(QStringLiteral("jobbfilefulek")));
    EXPECT_FALSE(back.sectionExists(QStringLiteral("F2ActPage")));
}

TEST_F(ConfigFileTest, FilterMasksOnWrite) {
    struct Case {
        QStringList left;
        QStringList right;
        QStringList written;
    };
    QStringList fifty;
    for (int i = 0; i < 50; ++i) {
        fifty.append(QStringLiteral("*.%1").arg(i));
    }
    const std::vector<Case> cases = {
        {{"*.TXT"}, {"*.txt"}, {"*.txt"}},
        {{"b", "", "A"}, {"a", "C"}, {"a", "b", "c"}},
        {fifty, {"*.x"}, {}},
        {fifty.mid(1), {"*.x"}, (fifty.mid(1) + QStringList{"*.x"})},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        AppConfig a = sampleConfig();
        a.leftPanel.filters = c.left;
        a.rightPanel.filters = c.right;
        ASSERT_TRUE(config().write(a));
        IniFile back;
        back.load(path());
        QStringList expected = c.written;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(back.keys(QStringLiteral("FILTER")), expected) << c.left.join(u' ').toStdString();
        AppConfig r;
        ConfigFile file = config();
        (void)file.read(r, Screen);
        EXPECT_EQ(r.rightPanel.filters,
                  expected.isEmpty() ? QStringList{QStringLiteral("*")} : expected);
    }
}

TEST_F(ConfigFileTest, KeysWrittenOnlyWhenNotEmptyAndForeignFontSectionsSurvive) {
    AppConfig c = sampleConfig();
    c.myFileName = QStringLiteral("/home/user/picked.txt");
    ASSERT_TRUE(config().write(c));
    FontSetting viewerFont{QStringLiteral("DejaVu Sans Mono"), 12, 0, 0, 1};
    ASSERT_TRUE(ConfigFile::storeFontSection(path(), QStringLiteral("ImageForm"), viewerFont));

    c.myFileName.clear();
    c.rememberedItem.clear();
    ASSERT_TRUE(config().write(c));
    IniFile back;
    back.load(path());
    EXPECT_EQ(back.readString(QStringLiteral("myFileName"), QStringLiteral("myFileName")),
              QStringLiteral("/home/user/picked.txt"));
    EXPECT_EQ(
        back.readString(QStringLiteral("MenteshezmyFileName"), QStringLiteral("MenteshezFileName")),
        QStringLiteral("/home/user/a.txt"));
    EXPECT_EQ(ConfigFile::readFontSection(back, QStringLiteral("ImageForm"), FontSetting{}),
              viewerFont);
}

TEST_F(ConfigFileTest, EmptyPanelValuesWriteDefaults) {
    AppConfig c = sampleConfig();
    c.leftPanel.drive.clear();
    c.leftPanel.folder.clear();
    c.rightPanel.drive.clear();
    c.rightPanel.folder.clear();
    ASSERT_TRUE(config().write(c));
    IniFile back;
    back.load(path());
    const QString main = QStringLiteral("MainForm");
    EXPECT_EQ(back.readString(main, QStringLiteral("BalDrive")), QStringLiteral("/"));
    EXPECT_EQ(back.readString(main, QStringLiteral("BalDirectory")), QStringLiteral("/"));
    EXPECT_EQ(back.readString(main, QStringLiteral("JobbDrive")), QStringLiteral("/"));
    EXPECT_EQ(back.readString(main, QStringLiteral("JobbDirectory")),
              ConfigFile::applicationDataPath());
}

TEST_F(ConfigFileTest, ListFontChecks) {
    struct Case {
        const char* lines;
        FontSetting expected;
    };
    const FontSetting current{QStringLiteral("Current"), 10, 7, 1, 0};
    const std::vector<Case> cases = {
        {"Name=Tahoma\nSize=16\nColor=255\nCharset=238\nStyle=15",
         {QStringLiteral("Tahoma"), 16, 255, 238, 0}},
        {"Size=17", {QStringLiteral("Current"), 9, 7, 1, 0}},
        {"Size=5", {QStringLiteral("Current"), 9, 7, 1, 0}},
        {"Size=6\nCharSet=300", {QStringLiteral("Current"), 6, 7, 1, 0}},
        {"Name=\nSize=x", {QStringLiteral("Current"), 10, 7, 1, 0}},
    };
    for (const Case& c : cases) {
        writeFile(QByteArray("[OrlaFont]\n") + c.lines + "\n");
        AppConfig a;
        ConfigFile file = config();
        (void)file.read(a, Screen);
        EXPECT_EQ(file.readListFont(current), c.expected) << c.lines;
    }

    for (const auto& [size, written] :
         std::initializer_list<std::pair<int, int>>{{5, 9}, {6, 6}, {20, 20}, {21, 9}}) {
        AppConfig a = sampleConfig();
        a.listFont.size = size;
        ASSERT_TRUE(config().write(a));
        IniFile back;
        back.load(path());
        EXPECT_EQ(back.readInt(QStringLiteral("OrlaFont"), QStringLiteral("Size"), 0), written);
    }
}

TEST_F(ConfigFileTest, EveryTruncationOfAWrittenFileReadsSafely) {
    AppConfig c = sampleConfig();
    c.leftPanel.history = {QStringLiteral("/home/user/"), QStringLiteral("/srv/data/")};
    ASSERT_TRUE(config().write(c));
    const QByteArray full = readAll(path());
    for (qsizetype cut = 0; cut < full.size(); ++cut) {
        writeFile(full.left(cut));
        AppConfig r;
        ConfigFile file = config();
        const ConfigFile::ReadResult result = file.read(r, Screen);
        ASSERT_TRUE(result.error.isEmpty()) << cut;
        EXPECT_TRUE(r.leftPanel.sortColumn >= 0 && r.leftPanel.sortColumn <= 4) << cut;
        EXPECT_TRUE(r.style >= 0 && r.style <= 39) << cut;
        EXPECT_TRUE(folders.contains(r.leftPanel.folder)) << cut;
        EXPECT_TRUE(folders.contains(r.rightPanel.folder)) << cut;
        EXPECT_TRUE(volumes.isDrive(r.leftPanel.drive)) << cut;
        EXPECT_FALSE(r.leftPanel.filters.isEmpty()) << cut;
        EXPECT_TRUE(r.leftPanel.activeTab >= 0 &&
                    (r.leftPanel.tabs.isEmpty() || r.leftPanel.activeTab < r.leftPanel.tabs.size()))
            << cut;
    }
}

class ConfigPathTest : public ::testing::Test {
protected:
    void SetUp() override { saved = qgetenv("XDG_CONFIG_HOME"); }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", saved); }
    QByteArray saved;
    QTemporaryDir dir;
};

TEST_F(ConfigPathTest, FollowsXdgConfigHome) {
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8() + "/cfg/");
    EXPECT_EQ(ConfigFile::configFilePath(), dir.path() + QStringLiteral("/cfg/VELMORA/vxcmd.ini"));
    EXPECT_EQ(ConfigFile::applicationDataPath(), dir.path() + QStringLiteral("/cfg"));

    for (const QByteArray& invalid : {QByteArray(), QByteArray("relative/cfg")}) {
        qputenv("XDG_CONFIG_HOME", invalid);
        EXPECT_EQ(ConfigFile::configFilePath(),
                  QDir::homePath() + QStringLiteral("/.config/VELMORA/vxcmd.ini"));
    }
}

TEST_F(ConfigPathTest, CreatesTheFolderOrReportsTheError) {
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8() + "/new/deeper");
    EXPECT_EQ(ConfigFile::createConfigFolder(), 0);
    EXPECT_TRUE(QFileInfo(ConfigFile::configFolderPath()).isDir());
    EXPECT_EQ(ConfigFile::createConfigFolder(), 0); // already there

    ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("blocker")), "x"));
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8() + "/blocker");
    const int error = ConfigFile::createConfigFolder();
    EXPECT_TRUE(error == ENOTDIR || error == EEXIST) << error;
}

} // namespace
