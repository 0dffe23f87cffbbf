// tandrel-bench archive list|extract|pack: archives as folders, with exactly the code the panels
// and the pack command run.
//   list PATH: a panel reads PATH (an archive, a folder inside one, or a folder on disk for
//     comparison) as the window has it read; entries, wall and CPU time, the longest the main
//     thread went without turning its event loop meanwhile, and the growth of resident memory
//     while the listing is held.
//   extract ARCHIVE DIR: F5 out of the archive's root with every entry marked: the panel opens
//     the archive, then the extraction run writes everything into DIR (conflicts skipped).
//     The time of each step and of both.
//   pack FORMAT OUT PATH...: the pack command's run: the items (all in one folder) packed into
//     the archive OUT, FORMAT zip, 7z, tar.gz, tar.xz or tar.zst, optionally with :LEVEL
//     ("tar.zst:3"); the format's default level otherwise.
#include "benchcommand.h"
#include "benchpanel.h"

#include "archivefs/archivecache.h"
#include "archivefs/archivepacker.h"
#include "archivefs/extractionrun.h"
#include "archivefs/openarchive.h"
#include "platform/textdecoding.h"
#include "support/scriptedoperationui.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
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

int reportRun(const platform::ScriptedOperationUi& ui, const platform::OperationResult& result) {
    for (const QString& message : ui.messages) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    for (const platform::OperationFailure& failure : result.failures) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(failure.path), qPrintable(failure.reason));
    }
    for (const platform::Conflict& conflict : ui.conflicts) {
        std::fprintf(stderr, "skipped, exists: %s\n", qPrintable(conflict.targetPath));
    }
    return result.aborted ? 1 : 0;
}

int extract(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tandrel-bench archive extract ARCHIVE DIR\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    BenchPanel bench;
    Panel& panel = bench.panel;
    QEventLoop loop;
    QString reason;
    panel.readFolder(absolute(args[0]), [&](const Panel::ReadOutcome& outcome) {
        reason = outcome.error != 0 ? QString::fromLocal8Bit(std::strerror(outcome.error))
                                    : outcome.reason;
        loop.quit();
    });
    loop.exec();
    const PanelState& state = panel.state();
    if (!reason.isEmpty() || !state.inArchive()) {
        std::fprintf(stderr, "%s: %s\n", args[0].c_str(),
                     reason.isEmpty() ? "not an archive" : qPrintable(reason));
        return 1;
    }
    const double listed = double(clock.nsecsElapsed()) / 1e9;
    archivefs::ExtractionRequest request;
    request.archive = state.archive;
    request.folder = state.archiveNode;
    for (const TFileEntry& entry : state.entries) {
        if (!entry.isParent()) {
            request.names << entry.RealName;
        }
    }
    request.destination = absolute(args[1]);
    platform::ScriptedOperationUi ui;
    ui.defaultConflictAnswer = {platform::ConflictAction::Skip, false};
    ui.defaultMergeAnswer = {platform::MergeAction::Merge, false};
    archivefs::ExtractionRun run(request, ui, {});
    const platform::OperationResult result = run.run();
    const double total = double(clock.nsecsElapsed()) / 1e9;
    std::printf("%d entries; opened %.6f s, extracted %.6f s, %.6f s in all\n",
                int(request.names.size()), listed, total - listed, total);
    return reportRun(ui, result);
}

int pack(const std::vector<std::string>& args) {
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tandrel-bench archive pack FORMAT[:LEVEL] OUT PATH...\n");
        return 2;
    }
    const QString spec = QString::fromStdString(args[0]);
    const QString formatName = spec.section(QLatin1Char(':'), 0, 0);
    archivefs::PackRequest request;
    bool known = false;
    for (const archivefs::PackFormat f : archivefs::ArchivePacker::formats()) {
        if (archivefs::ArchivePacker::extension(f).mid(1) == formatName) {
            request.format = f;
            known = true;
        }
    }
    if (!known) {
        std::fprintf(stderr, "unknown format: %s\n", qPrintable(formatName));
        return 2;
    }
    if (spec.contains(QLatin1Char(':'))) {
        request.level = spec.section(QLatin1Char(':'), 1).toInt();
    }
    const QFileInfo out(absolute(args[1]));
    request.destination = out.absolutePath();
    request.archiveName = out.fileName();
    for (std::size_t i = 2; i < args.size(); ++i) {
        const QFileInfo item(absolute(args[i]));
        if (request.folder.isEmpty()) {
            request.folder = item.absolutePath();
        } else if (item.absolutePath() != request.folder) {
            std::fprintf(stderr, "the items must be in one folder: %s\n", args[i].c_str());
            return 2;
        }
        request.names << item.fileName();
    }
    platform::ScriptedOperationUi ui;
    ui.defaultConflictAnswer = {platform::ConflictAction::Skip, false};
    QElapsedTimer clock;
    clock.start();
    archivefs::ArchivePacker packer(request, ui);
    const platform::OperationResult result = packer.run(nullptr);
    std::printf("%llu bytes of %llu items packed in %.6f s\n",
                static_cast<unsigned long long>(ui.lastProgress.bytesTotal),
                static_cast<unsigned long long>(ui.lastProgress.itemsTotal),
                double(clock.nsecsElapsed()) / 1e9);
    return reportRun(ui, result);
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
    if (args[0] == "extract") {
        return extract(rest);
    }
    if (args[0] == "pack") {
        return pack(rest);
    }
    std::fprintf(stderr, "unknown: archive %s\n", args[0].c_str());
    return 2;
}

const BenchCommand archive("archive",
                           "list PATH | extract ARCHIVE DIR | pack FORMAT[:LEVEL] OUT PATH...",
                           archiveCommand, true);

} // namespace
