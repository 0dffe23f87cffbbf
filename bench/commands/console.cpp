// The console window's runner without a window:
//   tandrel-bench run COMMAND [--rounds N] [--capture-only]
//                                    runs COMMAND as the console window does (decoded, collected
//                                    into an area of the window's size limit), the same command
//                                    with its output to /dev/null, and the same read through a
//                                    pipe (64 KiB and 1 MiB) and thrown away, in turns for N
//                                    rounds (7); prints
//                                    the medians, their ratios and how late the main thread's
//                                    timer ticks came; --capture-only runs nothing but the
//                                    capture, for a profiler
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
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using console::OutputText;
using console::TVxSThread;

qint64 threadCpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// posix_spawn of "/bin/sh -c command" as the runner starts it, with standard output and error
// on fd; returns the child or -1.
pid_t spawnShell(const QString& command, int fd) {
    const QByteArray text = command.toLocal8Bit();
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    char* argv[] = {shell, dashC, const_cast<char*>(text.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, shell, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

double millisecondsSince(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// The command with its output going to /dev/null: what the command itself costs.
double timeToNull(const QString& command) {
    QElapsedTimer clock;
    clock.start();
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = spawnShell(command, null);
    ::close(null);
    int status = 0;
    if (pid > 0) {
        ::waitpid(pid, &status, 0);
    }
    return millisecondsSince(clock);
}

// The floor of any capture: the command's output read from a pipe of pipeBytes (0: the
// system's default, 64 KiB) in reads of as many bytes and thrown away, until the pipe ends.
double timeThroughPipe(const QString& command, int pipeBytes) {
    QElapsedTimer clock;
    clock.start();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return 0;
    }
    if (pipeBytes > 0) {
        ::fcntl(ends[0], F_SETPIPE_SZ, pipeBytes);
    }
    const pid_t pid = spawnShell(command, ends[1]);
    ::close(ends[1]);
    std::vector<char> buffer(std::size_t(pipeBytes > 0 ? pipeBytes : 64 * 1024));
    while (::read(ends[0], buffer.data(), buffer.size()) > 0) {
    }
    ::close(ends[0]);
    int status = 0;
    if (pid > 0) {
        ::waitpid(pid, &status, 0);
    }
    return millisecondsSince(clock);
}

struct Capture {
    double ms = 0;
    double cpuMs = 0; // this process: the runner's worker and the window's thread
    qint64 worstLateMs = 0;
    double mostCpuBetweenTicksMs = 0;
    qint64 bytes = 0;
    qint64 reads = 0;
    qsizetype held = 0;
    qint64 dropped = 0;
};

double processCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The console window's capture: runner, decoding and the window's output text.
Capture capture(const QString& command) {
    Capture result;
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
    // Processor time the thread used between two ticks: the work of ours that held a tick up,
    // without the time other processes had the processor.
    qint64 lastCpu = threadCpuMicroseconds();
    qint64 mostCpu = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 cpu = threadCpuMicroseconds();
        mostCpu = std::max(mostCpu, cpu - lastCpu);
        lastCpu = cpu;
        const qint64 now = clock.elapsed();
        result.worstLateMs = std::max(result.worstLateMs, now - last - tickMs);
        last = now;
    });
    const double cpuBefore = processCpuMilliseconds();
    clock.start();
    if (const int error = runner.start(command, QDir::currentPath())) {
        std::fprintf(stderr, "cannot start: %s\n", std::strerror(error));
        std::exit(1);
    }
    tick.start(tickMs);
    loop.exec();
    result.ms = millisecondsSince(clock);
    result.cpuMs = processCpuMilliseconds() - cpuBefore;
    tick.stop();
    result.mostCpuBetweenTicksMs = double(mostCpu) / 1000.0;
    result.bytes = runner.bytes();
    result.reads = runner.chunks();
    result.held = area.size();
    result.dropped = area.dropped();
    return result;
}

int run(const std::vector<std::string>& args) {
    int rounds = 7;
    bool captureOnly = false;
    QString command;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--rounds" && i + 1 < args.size()) {
            rounds = std::max(1, std::atoi(args[++i].c_str()));
        } else if (args[i] == "--capture-only") {
            captureOnly = true;
        } else {
            command = QString::fromLocal8Bit(args[i].c_str());
        }
    }
    if (command.isEmpty()) {
        return 2;
    }
    if (captureOnly) {
        // Nothing but the capture, rounds + 1 times, for a profiler to look at.
        for (int round = 0; round <= rounds; ++round) {
            capture(command);
        }
        return 0;
    }
    // The three take turns, in a different order each round; one round first warms the
    // caches and is not counted.
    constexpr int bigPipe = 1024 * 1024;
    std::vector<double> ours, cpu, toNull, throughPipe, throughBigPipe;
    std::vector<double> late, mostCpu;
    Capture kept;
    for (int round = 0; round <= rounds; ++round) {
        double null = 0;
        double pipe = 0;
        double bigPipeMs = 0;
        Capture c;
        switch (round % 4) {
        case 0:
            c = capture(command);
            null = timeToNull(command);
            pipe = timeThroughPipe(command, 0);
            bigPipeMs = timeThroughPipe(command, bigPipe);
            break;
        case 1:
            null = timeToNull(command);
            pipe = timeThroughPipe(command, 0);
            bigPipeMs = timeThroughPipe(command, bigPipe);
            c = capture(command);
            break;
        case 2:
            pipe = timeThroughPipe(command, 0);
            bigPipeMs = timeThroughPipe(command, bigPipe);
            c = capture(command);
            null = timeToNull(command);
            break;
        default:
            bigPipeMs = timeThroughPipe(command, bigPipe);
            c = capture(command);
            null = timeToNull(command);
            pipe = timeThroughPipe(command, 0);
            break;
        }
        if (round == 0) {
            continue;
        }
        ours.push_back(c.ms);
        cpu.push_back(c.cpuMs);
        late.push_back(double(std::max<qint64>(0, c.worstLateMs)));
        mostCpu.push_back(c.mostCpuBetweenTicksMs);
        toNull.push_back(null);
        throughPipe.push_back(pipe);
        throughBigPipe.push_back(bigPipeMs);
        kept = c;
    }
    const double m = BenchCommand::median(ours);
    const double n = BenchCommand::median(toNull);
    const double p = BenchCommand::median(throughPipe);
    const double b = BenchCommand::median(throughBigPipe);
    std::printf("%lld bytes in %lld reads; area holds %lld characters, %lld dropped\n",
                static_cast<long long>(kept.bytes), static_cast<long long>(kept.reads),
                static_cast<long long>(kept.held), static_cast<long long>(kept.dropped));
    std::printf("medians of %d rounds in turns: captured %.2f ms (our CPU %.2f ms), to /dev/null "
                "%.2f ms, through a pipe thrown away %.2f ms (64 KiB), %.2f ms (1 MiB)\n",
                rounds, m, BenchCommand::median(cpu), n, p, b);
    std::printf("ratio to /dev/null %.2f, to the pipe %.2f (64 KiB), %.2f (1 MiB); the 1 MiB "
                "pipe alone %.2f of /dev/null\n",
                n > 0 ? m / n : 0.0, p > 0 ? m / p : 0.0, b > 0 ? m / b : 0.0, n > 0 ? b / n : 0.0);
    std::printf("main thread: worst timer delay %.0f ms, at most %.2f ms of processor time "
                "between two ticks (medians)\n",
                BenchCommand::median(late), BenchCommand::median(mostCpu));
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

const BenchCommand runCommand("run", "COMMAND [--rounds N] [--capture-only]", run);
const BenchCommand stopCommand("stop", "COMMAND [MS]", stop);

} // namespace
