// tandrel-bench volumes: the drive list as the path box holds it, one entry per line:
// short text, display name, parsing name, free bytes, total bytes (tab-separated).
// tandrel-bench monitor DIR [COUNT]: another process creates COUNT files (10000 by default)
// in DIR while a panel's change watch looks at it; tells how often the main thread had reports
// to handle and how long it spent on them.
#include "benchcommand.h"

#include "panels/drivelist.h"
#include "panels/panelchangewatch.h"

#include "platform/shellnamespace.h"
#include "platform/textdecoding.h"
#include "platform/volumes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

static const BenchCommand volumesCommand("volumes", "", [](const std::vector<std::string>&) {
    platform::SystemVolumes volumes;
    platform::ShellNamespace shell(volumes);
    DriveList list;
    list.build(volumes, shell, nullptr,
               [&volumes](const QString& drive) { return volumes.space(drive); });
    for (const TalapDrivekFileEntry& e : list.entries()) {
        std::printf("%s\t%s\t%s\t%llu\t%llu\n", e.rovidnev.toUtf8().constData(),
                    e.szDisplayName.toUtf8().constData(),
                    platform::fileNameToBytes(e.hosszunev).constData(),
                    static_cast<unsigned long long>(e.Freesize),
                    static_cast<unsigned long long>(e.TotalSize));
    }
    return 0;
});

static const BenchCommand
    monitorCommand("monitor", "DIR [COUNT]", [](const std::vector<std::string>& args) {
        if (args.empty()) {
            std::fprintf(stderr, "usage: tandrel-bench monitor DIR [COUNT]\n");
            return 2;
        }
        const QString folder = platform::fileNameFromBytes(args[0].c_str());
        const int count = args.size() > 1 ? std::stoi(args[1]) : 10000;
        PanelState state;
        state.folder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        PanelChangeWatch watch(state);
        int reports = 0;
        int wakeUps = 0;
        qint64 handlerNs = 0;
        watch.monitor().OnChange = [&](platform::TDirectoryMonitor&,
                                       platform::TDirectoryMonitorAction action,
                                       const QString& path) {
            QElapsedTimer t;
            t.start();
            ++reports;
            watch.handleChange(action, path);
            handlerNs += t.nsecsElapsed();
        };
        watch.watch(folder);
        if (!watch.isWatching()) {
            std::fprintf(stderr, "cannot watch %s\n", args[0].c_str());
            return 1;
        }
        // Another process makes the files while this one runs its event loop, as a
        // panel's program would.
        const QByteArray base = platform::fileNameToBytes(state.folder) + "bench-monitor-";
        QElapsedTimer total;
        total.start();
        const pid_t child = ::fork();
        if (child == 0) {
            for (int i = 0; i < count; ++i) {
                const QByteArray name = base + QByteArray::number(i);
                const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd >= 0) {
                    ::close(fd);
                }
            }
            ::_exit(0);
        }
        bool childDone = child < 0;
        qint64 createMs = 0;
        QElapsedTimer quiet;
        quiet.start();
        while (!childDone || quiet.elapsed() < 300) {
            const int before = reports;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (reports != before) {
                ++wakeUps;
                quiet.restart();
            }
            if (!childDone && ::waitpid(child, nullptr, WNOHANG) == child) {
                childDone = true;
                createMs = total.elapsed();
                quiet.restart();
            }
            ::usleep(1000);
        }
        for (int i = 0; i < count; ++i) {
            ::unlink((base + QByteArray::number(i)).constData());
        }
        std::printf("files %d, created in %lld ms by another process, reports %d, "
                    "event-loop passes that delivered reports %d, main-thread time in the "
                    "change handler %.2f ms, panel marked changed: %s\n",
                    count, static_cast<long long>(createMs), reports, wakeUps,
                    double(handlerNs) / 1e6, state.changed ? "yes" : "no");
        return 0;
    });
