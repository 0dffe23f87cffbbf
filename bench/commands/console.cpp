// The console window's runner without a window:
//   tandrel-bench run COMMAND        runs COMMAND as the console window does (decoded, collected
//                                    into an area of the window's size limit) and prints the
//                                    bytes, the time, how late the main thread's timer ticks
//                                    came, and the time of the same command with its output
//                                    thrown away
//   tandrel-bench stop COMMAND [MS]  starts COMMAND, stops it after MS milliseconds (500) and
//                                    prints how long until no process of its group was alive
#include "benchcommand.h"

#include "console/outputtext.h"
#include "console/vxsthread.h"
#include "platform/processtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

using console::OutputText;
using console::TVxSThread;

qint64 threadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Milliseconds the shell takes for command with its output going to /dev/null.
qint64 timeToNull(const QString& command) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    process.waitForFinished(-1);
    return clock.elapsed();
}

int run(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return 2;
    }
    const QString command = QString::fromLocal8Bit(args[0].c_str());
    TVxSThread runner;
    OutputText area;
    QEventLoop loop;
    QObject::connect(&runner, &TVxSThread::output,
                     [&](const QString& text, qint64 skipped) { area.append(text, skipped); });
    QObject::connect(&runner, &TVxSThread::finished, &loop, &QEventLoop::quit);

    // A 10 ms timer: how much later than asked each tick arrives is how long the window's
    // thread was kept from answering.
    constexpr qint64 tickMs = 10;
    QElapsedTimer clock;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    qint64 last = 0;
    qint64 worst = 0;
    qint64 total = 0;
    qint64 ticks = 0;
    // Processor time the thread used between two ticks: the work of ours that held a tick up,
    // without the time other processes had the processor.
    qint64 lastCpu = threadCpuMicroseconds();
    qint64 mostCpu = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 cpu = threadCpuMicroseconds();
        mostCpu = std::max(mostCpu, cpu - lastCpu);
        lastCpu = cpu;
        const qint64 now = clock.elapsed();
        const qint64 late = std::max<qint64>(0, now - last - tickMs);
        worst = std::max(worst, late);
        total += late;
        ++ticks;
        last = now;
    });
    clock.start();
    if (const int error = runner.start(command, QDir::currentPath())) {
        std::fprintf(stderr, "cannot start: %s\n", std::strerror(error));
        return 1;
    }
    tick.start(tickMs);
    loop.exec();
    const qint64 took = clock.elapsed();
    tick.stop();
    const qint64 toNull = timeToNull(command);
    std::printf("%lld bytes in %lld reads, %lld ms; area holds %lld characters, %lld dropped\n",
                static_cast<long long>(runner.bytes()), static_cast<long long>(runner.chunks()),
                static_cast<long long>(took), static_cast<long long>(area.size()),
                static_cast<long long>(area.dropped()));
    std::printf("main thread: %lld ticks, mean delay %.2f ms, worst %lld ms; at most %.2f ms "
                "of processor time between two ticks\n",
                static_cast<long long>(ticks), ticks ? double(total) / double(ticks) : 0.0,
                static_cast<long long>(worst), double(mostCpu) / 1000.0);
    std::printf("same command to /dev/null: %lld ms (ratio %.2f)\n", static_cast<long long>(toNull),
                toNull ? double(took) / double(toNull) : 0.0);
    return 0;
}

int stop(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) {
        return 2;
    }
    const QString command = QString::fromLocal8Bit(args[0].c_str());
    const int delay = args.size() == 2 ? std::atoi(args[1].c_str()) : 500;
    TVxSThread runner;
    bool finished = false;
    QObject::connect(&runner, &TVxSThread::finished, [&] { finished = true; });
    if (const int error = runner.start(command, QDir::currentPath())) {
        std::fprintf(stderr, "cannot start: %s\n", std::strerror(error));
        return 1;
    }
    const pid_t group = pid_t(runner.pid());
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < delay) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const std::size_t members = platform::ProcessTable::group(group).size();
    QElapsedTimer clock;
    clock.start();
    runner.stop();
    qint64 gone = -1;
    while (!finished) {
        if (gone < 0 && !platform::ProcessTable::groupAlive(group)) {
            gone = clock.elapsed();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    if (gone < 0) {
        gone = clock.elapsed();
    }
    std::printf("%zu processes in the group; all ended %lld ms after Stop, runner done after "
                "%lld ms\n",
                members, static_cast<long long>(gone), static_cast<long long>(clock.elapsed()));
    return platform::ProcessTable::groupAlive(group) ? 1 : 0;
}

const BenchCommand runCommand("run", "COMMAND", run);
const BenchCommand stopCommand("stop", "COMMAND [MS]", stop);

} // namespace
