// tandrel-bench list DIR [--rows] [--sort N] [--desc]: a panel reads DIR exactly as the window
// has it read (the reader, the sort, the name index and the icon work list on the read's
// threads, then the listing taken over on the main thread), and prints the entry count with
// the wall and CPU time of that whole read (and until the stored attribute bits that a big
// folder gets after its listing is shown are in), or every row as the panel shows it.
#include "benchcommand.h"
#include "benchpanel.h"

#include "panels/rowformatter.h"
#include "platform/storedattributereader.h"
#include "platform/textdecoding.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int list(const std::vector<std::string>& args) {
    QString folder;
    bool rows = false;
    int sortColumn = 0;
    bool ascending = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--rows") {
            rows = true;
        } else if (args[i] == "--sort" && i + 1 < args.size()) {
            sortColumn = std::atoi(args[++i].c_str());
        } else if (args[i] == "--desc") {
            ascending = true;
        } else {
            folder = platform::fileNameFromBytes(args[i].c_str());
        }
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: tandrel-bench list DIR [--rows] [--sort N] [--desc]\n");
        return 2;
    }
    BenchPanel bench;
    Panel& panel = bench.panel;
    panel.setStartPosition(folder, QString(), sortColumn, ascending);

    QEventLoop loop;
    int error = 0;
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    panel.readFolder(folder, [&](const Panel::ReadOutcome& outcome) {
        error = outcome.error;
        loop.quit();
    });
    loop.exec();
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = processCpuSeconds() - cpuBefore;
    // A big folder's stored attribute bits come from a worker after the listing is shown.
    while (panel.storedBitsWorker().isRunning()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double bitsWall = double(clock.nsecsElapsed()) / 1e9;
    const double bitsCpu = processCpuSeconds() - cpuBefore;
    if (error != 0) {
        std::fprintf(stderr, "%s: %s\n", args[0].c_str(), std::strerror(error));
        return 1;
    }
    const PanelState& state = panel.state();
    if (!rows) {
        std::printf("%zu entries; read %.6f s wall, %.6f s cpu; with the stored bits after it "
                    "%.6f s wall, %.6f s cpu\n",
                    state.entries.size(), wall, cpu, bitsWall, bitsCpu);
        return 0;
    }
    platform::StoredAttributeReader attributes;
    for (size_t i = 0; i < state.entries.size(); ++i) {
        TFileEntry entry = state.entries[i];
        FolderReader::resolveStoredAttributes(entry, attributes);
        const RowText r = RowFormatter::format(state, entry, int(i));
        std::printf("%s\t%s\t%s\t%s\t%s\n", r.caption.toUtf8().constData(),
                    r.columns[0].toUtf8().constData(), r.columns[1].toUtf8().constData(),
                    r.columns[2].toUtf8().constData(), r.columns[3].toUtf8().constData());
    }
    return 0;
}

const BenchCommand listCommand("list", "DIR [--rows] [--sort N] [--desc]", list, true);

} // namespace
