// tandrel-bench read-latency DIR: a panel with its list view reads DIR as the window does,
// on a worker, while a 10 ms timer on the main thread measures how late its ticks come: the
// longest time the window could not answer a key while the folder was read and shown.
#include "benchcommand.h"
#include "benchpanel.h"

#include "panels/ui/panellist.h"
#include "platform/textdecoding.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

namespace {

int readLatency(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tandrel-bench read-latency DIR\n");
        return 2;
    }
    BenchPanel bench;
    Panel& panel = bench.panel;
    PanelList view;
    view.setModel(&panel.model());
    view.resize(800, 600);
    view.show();
    // As the program does once its window is built.
    platform::IconList::prepareInBackground();

    QElapsedTimer clock;
    clock.start();
    constexpr qint64 tickMs = 10;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    qint64 last = clock.elapsed();
    qint64 worst = 0;
    qint64 ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last - tickMs);
        ++ticks;
        last = now;
    });
    QEventLoop loop;
    int error = 0;
    tick.start(tickMs);
    panel.readFolder(platform::fileNameFromBytes(args[0].c_str()),
                     [&](const Panel::ReadOutcome& outcome) {
                         error = outcome.error;
                         // One more turn, so the view has painted the new rows.
                         QTimer::singleShot(50, &loop, &QEventLoop::quit);
                     });
    loop.exec();
    std::printf("%zu entries read and shown in %lld ms; event loop: %lld ticks, worst delay %lld "
                "ms\n",
                panel.state().entries.size(), static_cast<long long>(clock.elapsed() - 50),
                static_cast<long long>(ticks), static_cast<long long>(std::max<qint64>(0, worst)));
    return error == 0 ? 0 : 1;
}

const BenchCommand readLatencyCommand("read-latency", "DIR", readLatency, true);

} // namespace
