// Icons of the panels: the MIME icon on paint, and the icons that a worker reads from the files
// themselves, which land only on the listing they were read for.
#include "panelfixture.h"
#include "support/fakelauncher.h"
#include "support/fakevolumes.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"

#include "panels/iconworker.h"
#include "panels/panel.h"

#include "platform/iconlist.h"
#include "platform/shellnamespace.h"

#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QSet>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

QImage filled(QColor color, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The colour in the middle of the icon the list draws for a row.
QRgb drawnColour(const Panel& panel, int row) {
    const QIcon icon =
        panel.model().data(panel.model().index(row, 0), Qt::DecorationRole).value<QIcon>();
    return icon.pixmap(16, 16).toImage().pixel(8, 8);
}

} // namespace

class PanelIconsTest : public PanelFixture {
protected:
    PanelIconsTest() {
        platform::Volume root;
        root.mountPoint = QStringLiteral("/");
        volumes.list.push_back({root, platform::SpaceInfo{1000, 2000}});
    }

    int rowOf(const QString& name) const {
        const auto& entries = panel.state().entries;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].RealName == name) {
                return int(i);
            }
        }
        return -1;
    }
    void read(const QString& folder) {
        panel.readFolder(folder);
        ASSERT_TRUE(waitForRead(panel));
    }
    void waitForIcons() {
        ASSERT_TRUE(waitUntil([this] { return !panel.iconWorker().isRunning(); }));
        QCoreApplication::processEvents();
    }

    platform::FakeVolumes volumes;
    platform::ShellNamespace shell{volumes};
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    platform::IconList icons;
    Panel panel{PanelSide::Left,
                PanelServices{volumes, shell, dialogs, launcher, icons, [] { return true; }}};
};

TEST_F(PanelIconsTest, ProgramsAndDesktopEntriesShowTheIconsTheyCarry) {
    makeFolder("f");
    // An icon file with one red icon, a desktop entry naming a blue picture, one naming a
    // theme icon, and files of neither kind.
    QImageWriter ico(path("f/red.ico"), "ico");
    ASSERT_TRUE(ico.write(filled(Qt::red, 32)));
    ASSERT_TRUE(filled(Qt::blue, 48).save(path("blue.png")));
    QFile entry(path("f/tool.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nName=Tool\nIcon[de]=nothing\nIcon=" + path("blue.png").toUtf8() +
                "\n[Other Group]\nIcon=folder\n");
    entry.close();
    makeFile("f/broken.exe", 100); // no icons inside: keeps the generic icon
    makeFile("f/notes.txt");

    // The icons are read off the window's thread (whether the worker still runs once the
    // listing is in depends on the machine's load).
    std::mutex mutex;
    QSet<QThread*> readers;
    panel.iconWorker().setReader([&](const IconWorker::Item& item) {
        {
            const std::lock_guard lock(mutex);
            readers.insert(QThread::currentThread());
        }
        return IconWorker::readIcon(item);
    });
    read(path("f"));
    waitForIcons();
    {
        const std::lock_guard lock(mutex);
        ASSERT_FALSE(readers.isEmpty());
        EXPECT_FALSE(readers.contains(QThread::currentThread()));
    }
    EXPECT_EQ(qRed(drawnColour(panel, rowOf("red.ico"))), 255);
    EXPECT_EQ(qBlue(drawnColour(panel, rowOf("tool.desktop"))), 255);
    // A program without icons inside, and any other file: the icon of its type.
    for (const char* name : {"broken.exe", "notes.txt"}) {
        const QIcon drawn = panel.model()
                                .data(panel.model().index(rowOf(name), 0), Qt::DecorationRole)
                                .value<QIcon>();
        EXPECT_EQ(drawn.cacheKey(), icons.icon(icons.indexForFileName(name)).cacheKey()) << name;
    }
}

TEST_F(PanelIconsTest, AFolderWithoutSuchFilesStartsNoWorker) {
    makeFolder("f");
    makeFile("f/a.txt");
    makeFile("f/b.png");
    read(path("f"));
    EXPECT_FALSE(panel.iconWorker().isRunning());
}

TEST(DesktopEntryIcon, OnlyThePlainKeyOfTheMainGroupCounts) {
    EXPECT_EQ(IconWorker::desktopEntryIcon("[Desktop Entry]\nIcon=gimp\n"), "gimp");
    EXPECT_EQ(IconWorker::desktopEntryIcon("[Desktop Entry]\r\nIcon[fr]=x\r\nIcon = a b \r\n"),
              "a b");
    EXPECT_EQ(IconWorker::desktopEntryIcon("[Desktop Action new]\nIcon=x\n"), "");
    EXPECT_EQ(IconWorker::desktopEntryIcon("Icon=before-any-group\n"), "");
    EXPECT_EQ(IconWorker::desktopEntryIcon(QByteArray("\0\xff[Desktop Entry]", 17)), "");
}

// The worker reads the icon of row 1 of the first folder; the panel moves to a second folder
// before the icon arrives. The late icon must not land on row 1 of the second folder.
TEST_F(PanelIconsTest, AnIconReadForTheFolderBeforeNeverLandsOnTheNewRows) {
    makeFolder("a");
    makeFolder("b");
    makeFile("a/prog.exe");
    makeFile("b/plain.txt");

    std::mutex mutex;
    std::condition_variable wake;
    bool release = false;
    std::atomic<int> entered{0};
    panel.iconWorker().setReader([&](const IconWorker::Item&) {
        ++entered;
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return release; });
        return IconWorker::Icon{{filled(Qt::green, 16)}, QString()};
    });

    read(path("a"));
    ASSERT_EQ(rowOf("prog.exe"), 1);
    ASSERT_TRUE(waitUntil([&] { return entered.load() == 1; }));
    read(path("b"));
    ASSERT_EQ(rowOf("plain.txt"), 1);
    const qint64 before =
        panel.model().data(panel.model().index(1, 0), Qt::DecorationRole).value<QIcon>().cacheKey();
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    wake.notify_all();
    waitForIcons();

    EXPECT_EQ(entered.load(), 1) << "the stopped worker went on to another item";
    EXPECT_EQ(
        panel.model().data(panel.model().index(1, 0), Qt::DecorationRole).value<QIcon>().cacheKey(),
        before);
    EXPECT_NE(qGreen(drawnColour(panel, 1)), 255);
}
