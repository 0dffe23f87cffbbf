// The file operation engine without a window, run the way F5, F6 and F8 run it:
//   tandrel-bench copy SRC... DIR      ("copy a/x b" makes b/x)
//   tandrel-bench move SRC... DIR
//   tandrel-bench delete [--permanent] PATH...
//   tandrel-bench copy-latency SRC... DIR
// Conflicts are answered Skip (folders are merged), where no trash exists nothing is
// deleted unless --permanent says so, refusals and failures go to stderr, and the exit
// status is 1 when anything failed. copy-latency copies on a worker thread while the main
// thread's event loop measures how late its timer events come (what the panels would feel).
#include "benchcommand.h"

#include "platform/fileoperation.h"
#include "platform/textdecoding.h"
#include "support/scriptedoperationui.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

using platform::FileOperation;
using platform::ItemSet;
using platform::OperationResult;
using platform::ScriptedOperationUi;

void answerLikeTheCommands(ScriptedOperationUi& ui, bool permanent) {
    // Not "for all": every skipped conflict is asked, so it is recorded and printed.
    ui.defaultConflictAnswer = {platform::ConflictAction::Skip, false};
    ui.defaultMergeAnswer = {platform::MergeAction::Merge, false};
    ui.defaultPermanentDeleteAnswer = {permanent ? platform::PermanentDeleteAction::Delete
                                                 : platform::PermanentDeleteAction::Skip,
                                       true};
}

std::optional<ItemSet> itemsFrom(const std::vector<std::string>& args, std::size_t count) {
    QStringList paths;
    for (std::size_t i = 0; i < count; ++i) {
        paths << QFileInfo(platform::fileNameFromBytes(args[i].c_str())).absoluteFilePath();
    }
    platform::ItemSetResult built = ItemSet::fromPaths(paths);
    if (!built.items) {
        std::fprintf(stderr, "%s\n", qPrintable(built.error));
    }
    return std::move(built.items);
}

int report(const ScriptedOperationUi& ui, const OperationResult& result) {
    for (const QString& message : ui.messages) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    for (const platform::OperationFailure& failure : result.failures) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(failure.path), qPrintable(failure.reason));
    }
    for (const platform::Conflict& conflict : ui.conflicts) {
        std::fprintf(stderr, "skipped, exists: %s\n", qPrintable(conflict.targetPath));
    }
    return result.failures.empty() && ui.messages.isEmpty() ? 0 : 1;
}

int transfer(const std::vector<std::string>& args, bool move) {
    if (args.size() < 2) {
        return 2;
    }
    const std::optional<ItemSet> items = itemsFrom(args, args.size() - 1);
    if (!items) {
        return 1;
    }
    const QString destination =
        QFileInfo(platform::fileNameFromBytes(args.back().c_str())).absoluteFilePath();
    ScriptedOperationUi ui;
    answerLikeTheCommands(ui, false);
    FileOperation operation(ui);
    const OperationResult result =
        move ? operation.move(*items, destination) : operation.copy(*items, destination);
    return report(ui, result);
}

int remove(std::vector<std::string> args) {
    const bool permanent = !args.empty() && args.front() == "--permanent";
    if (permanent) {
        args.erase(args.begin());
    }
    if (args.empty()) {
        return 2;
    }
    const std::optional<ItemSet> items = itemsFrom(args, args.size());
    if (!items) {
        return 1;
    }
    ScriptedOperationUi ui;
    answerLikeTheCommands(ui, permanent);
    FileOperation operation(ui);
    const OperationResult result = operation.remove(*items);
    for (const QString& path : ui.permanentDeleteQuestions) {
        if (!permanent) {
            std::fprintf(stderr, "not deleted, no trash: %s\n", qPrintable(path));
        }
    }
    const bool leftOver = !permanent && !ui.permanentDeleteQuestions.isEmpty();
    return (report(ui, result) != 0 || leftOver) ? 1 : 0;
}

int copyLatency(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return 2;
    }
    const std::optional<ItemSet> items = itemsFrom(args, args.size() - 1);
    if (!items) {
        return 1;
    }
    const QString destination =
        QFileInfo(platform::fileNameFromBytes(args.back().c_str())).absoluteFilePath();
    ScriptedOperationUi ui;
    answerLikeTheCommands(ui, false);
    OperationResult result;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    std::thread worker([&] {
        FileOperation operation(ui);
        result = operation.copy(*items, destination);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A 10 ms timer: how much later than asked each tick arrives is the delay a panel would
    // show in answering a key press.
    constexpr qint64 tickMs = 10;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    qint64 last = clock.elapsed();
    qint64 worst = 0;
    qint64 total = 0;
    qint64 ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 late = std::max<qint64>(0, now - last - tickMs);
        worst = std::max(worst, late);
        total += late;
        ++ticks;
        last = now;
    });
    tick.start(tickMs);
    loop.exec();
    worker.join();
    std::printf("copy took %lld ms; event loop: %lld ticks, mean delay %.2f ms, worst %lld ms\n",
                static_cast<long long>(clock.elapsed()), static_cast<long long>(ticks),
                ticks ? double(total) / double(ticks) : 0.0, static_cast<long long>(worst));
    return report(ui, result);
}

const BenchCommand copyCommand("copy", "SRC... DIR", [](const std::vector<std::string>& a) {
    return transfer(a, false);
});
const BenchCommand moveCommand("move", "SRC... DIR",
                               [](const std::vector<std::string>& a) { return transfer(a, true); });
const BenchCommand deleteCommand("delete", "[--permanent] PATH...", remove);
const BenchCommand copyLatencyCommand("copy-latency", "SRC... DIR", copyLatency);

} // namespace
