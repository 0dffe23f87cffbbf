// tandrel-bench rows DIR [--no-icons]: a panel reads DIR, then every row is formatted as the
// list view asks for it when it paints (the roles of one cell in one call, for each of the
// five columns), with its icon drawn at list size. --no-icons leaves the icons out, so the
// two runs show what the icons cost.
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
    // What QStyledItemDelegate asks of one cell.
    QModelRoleData roles[] = {
        QModelRoleData(Qt::FontRole),       QModelRoleData(Qt::TextAlignmentRole),
        QModelRoleData(Qt::ForegroundRole), QModelRoleData(Qt::CheckStateRole),
        QModelRoleData(Qt::DecorationRole), QModelRoleData(Qt::DisplayRole),
        QModelRoleData(Qt::BackgroundRole)};
    QModelRoleData textRoles[] = {
        QModelRoleData(Qt::FontRole),       QModelRoleData(Qt::TextAlignmentRole),
        QModelRoleData(Qt::ForegroundRole), QModelRoleData(Qt::CheckStateRole),
        QModelRoleData(Qt::DisplayRole),    QModelRoleData(Qt::BackgroundRole)};
    qint64 characters = 0;
    qint64 drawn = 0;
    const double cpuStart = cpuSeconds();
    const double start = wallSeconds();
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            if (withIcons) {
                index.multiData(roles);
                const QIcon icon = roles[4].data().value<QIcon>();
                if (!icon.isNull()) {
                    drawn += icon.pixmap(iconSize, iconSize).width();
                }
                characters += roles[5].data().toString().size();
            } else {
                index.multiData(textRoles);
                characters += textRoles[4].data().toString().size();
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
