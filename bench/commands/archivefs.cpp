// tandrel-bench archive list|extract|pack: archives as folders, with exactly the code the panels
// and the pack command run.
//   list PATH: a panel reads PATH (an archive, a folder inside one, or a folder on disk for
//     comparison) as the window has it read; entries, wall and CPU time, the longest the main
//     thread went without turning its event loop meanwhile, and the growth of resident memory
//     while the listing is held.
#include "benchcommand.h"
#include "benchpanel.h"

#include "archivefs/archivecache.h"
#include "archivefs/openarchive.h"
#include "platform/textdecoding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>

namespace {

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The longest gap between two turns of the main thread's event loop while it runs.
class LoopWatch {
public:
    LoopWatch() {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    double longestMs() const { return double(longest_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

QString absolute(const std::string& arg) {
    const QString path = platform::fileNameFromBytes(arg.c_str());
    return path.startsWith(QLatin1Char('/')) ? path : QDir::currentPath() + QLatin1Char('/') + path;
}

int list(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tandrel-bench archive list PATH\n");
        return 2;
    }
    const QString path = absolute(args[0]);
    ::malloc_trim(0);
    const long before = BenchCommand::residentKiB();
    BenchPanel bench;
    Panel& panel = bench.panel;
    QEventLoop loop;
    int error = 0;
    QString reason;
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    LoopWatch watch;
    panel.readFolder(path, [&](const Panel::ReadOutcome& outcome) {
        error = outcome.error;
        reason = outcome.reason;
        loop.quit();
    });
    loop.exec();
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = processCpuSeconds() - cpuBefore;
    if (error != 0 || !reason.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", args[0].c_str(),
                     reason.isEmpty() ? std::strerror(error) : qPrintable(reason));
        return 1;
    }
    // What the listing holds once the read's own scratch is given back.
    ::malloc_trim(0);
    const long after = BenchCommand::residentKiB();
    const PanelState& state = panel.state();
    std::size_t indexBytes = 0;
    if (state.archive && state.archive->index) {
        indexBytes = state.archive->index->memoryBytes();
    }
    std::printf("%zu entries; read %.6f s wall, %.6f s cpu; main thread at most %.1f ms without "
                "its loop; resident +%ld KiB (index %zu KiB)\n",
                state.entries.size(), wall, cpu, watch.longestMs(), after - before,
                indexBytes / 1024);
    return 0;
}

int archiveCommand(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: tandrel-bench archive list|extract|pack ...\n");
        return 2;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "list") {
        return list(rest);
    }
    std::fprintf(stderr, "unknown: archive %s\n", args[0].c_str());
    return 2;
}

const BenchCommand archive("archive", "list PATH | extract ARCHIVE DIR | pack FORMAT OUT PATH...",
                           archiveCommand, true);

} // namespace
