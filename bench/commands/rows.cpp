// tandrel-bench rows DIR [--no-icons]: a panel reads DIR, then every cell of every row is
// asked for as the list's delegate asks for it when it paints, with the row's icon as a
// pixmap of list size. --no-icons leaves the icons out (neither the type's icon is looked up
// nor its pixmap drawn), so the two runs show what the icons cost.
//
// tandrel-bench scroll DIR [PAGES]: a panel list of 800 x 600 shows DIR; PAGES (200) times
// PageDown, each painted at once. Reports the CPU time per PageDown.
#include "benchcommand.h"

#include "panels/panel.h"
#include "panels/ui/panellist.h"
#include "platform/iconlist.h"
#include "platform/joblist.h"
#include "platform/shellnamespace.h"
#include "platform/textdecoding.h"
#include "platform/volumes.h"
#include "support/fakelauncher.h"
#include "support/scripteddialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double wallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A panel with the program's services; reads folder and waits for the read to end.
struct BenchPanel {
    platform::SystemVolumes volumes;
    platform::ShellNamespace shell{volumes};
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    platform::IconList icons;
    platform::JobList jobs;
    Panel panel{PanelSide::Left, PanelServices{volumes, shell, dialogs, launcher, icons,
                                               [] { return true; }, &jobs}};

    int read(const QString& folder) {
        QEventLoop loop;
        int error = 0;
        panel.readFolder(folder, [&](const Panel::ReadOutcome& outcome) {
            error = outcome.error;
            loop.quit();
        });
        loop.exec();
        return error;
    }
};

int rows(const std::vector<std::string>& args) {
    QString folder;
    bool withIcons = true;
    for (const std::string& arg : args) {
        if (arg == "--no-icons") {
            withIcons = false;
        } else {
            folder = platform::fileNameFromBytes(arg.c_str());
        }
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: tandrel-bench rows DIR [--no-icons]\n");
        return 2;
    }
    BenchPanel bench;
    const double readStart = wallSeconds();
    if (const int error = bench.read(folder); error != 0) {
        std::fprintf(stderr, "%s: %s\n", args[0].c_str(), std::strerror(error));
        return 1;
    }
    const double readEnd = wallSeconds();
    PanelModel& model = bench.panel.model();
    const int count = model.rowCount();
    const int iconSize = 16;
    qint64 characters = 0;
    qint64 drawn = 0;
    const double cpuStart = cpuSeconds();
    const double start = wallSeconds();
    // What the list's delegate asks of each cell when it paints it.
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const PanelModel::PaintedCell cell =
                withIcons ? model.paintedCell(row, column) : model.paintedText(row, column);
            characters += cell.text != nullptr ? cell.text->size() : 0;
            if (withIcons && cell.image >= 0) {
                drawn += model.icons().pixmap(cell.image, iconSize, 1.0).width();
            }
        }
    }
    const double wall = wallSeconds() - start;
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("%d rows read in %.3f s; formatted %s icons in %.3f s wall, %.3f s cpu "
                "(%.2f us per row; %lld characters, %lld icon pixels wide)\n",
                count, readEnd - readStart, withIcons ? "with" : "without", wall, cpu,
                count > 0 ? cpu * 1e6 / count : 0.0, static_cast<long long>(characters),
                static_cast<long long>(drawn));
    return 0;
}

int scroll(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: tandrel-bench scroll DIR [PAGES]\n");
        return 2;
    }
    const int pages = args.size() > 1 ? std::max(1, std::atoi(args[1].c_str())) : 200;
    BenchPanel bench;
    if (const int error = bench.read(platform::fileNameFromBytes(args[0].c_str())); error != 0) {
        std::fprintf(stderr, "%s: %s\n", args[0].c_str(), std::strerror(error));
        return 1;
    }
    PanelList view;
    view.setModel(&bench.panel.model());
    view.resize(800, 600);
    view.show();
    view.setFocus();
    view.setCurrentIndex(bench.panel.model().index(0, 0));
    QApplication::processEvents();
    view.viewport()->repaint();

    const double cpuStart = cpuSeconds();
    const double start = wallSeconds();
    for (int i = 0; i < pages; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&view, &release);
        view.viewport()->repaint();
    }
    const double wall = wallSeconds() - start;
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("%d PageDowns on %d rows (now at row %d): %.3f s cpu, %.3f s wall, %.3f ms cpu "
                "per PageDown\n",
                pages, bench.panel.model().rowCount(), view.currentIndex().row(), cpu, wall,
                cpu * 1000 / pages);
    return 0;
}

const BenchCommand rowsCommand("rows", "DIR [--no-icons]", rows, true);
const BenchCommand scrollCommand("scroll", "DIR [PAGES]", scroll, true);

} // namespace
