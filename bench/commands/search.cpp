// tandrel-bench search ROOT MASKS [--dirs|--only-dirs] [--newer N UNIT] [--older N UNIT]
//                     [--size OP N UNIT] [--contains TEXT [--regex] [--case-sensitive]
//                     [--words] [--binary] [--threads N]] [--paths]
// Runs the file search as the window does: the engine on a worker, results streamed in
// batches into the window's result list on the main thread. Prints the count (or every path
// with --paths, one per line, as find prints them), the time, the delay of a 10 ms timer on
// the main thread meanwhile (as copy-latency measures it) and the growth of resident memory
// while the results were kept. UNIT: min hour day week month year; OP: = > < <>; size UNIT:
// bytes k m g. --contains lists the files that hold TEXT (plain, or a regular expression with
// --regex; without regard to case unless --case-sensitive; --words: whole words; --binary:
// binary files too), read on the window's readers (--threads: how many).
#include "benchcommand.h"

#include "search/resultmodel.h"
#include "search/searchrun.h"

#include "platform/textdecoding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

std::optional<AgeUnit> ageUnit(const std::string& text) {
    const char* const names[] = {"min", "hour", "day", "week", "month", "year"};
    for (int i = 0; i < 6; ++i) {
        if (text.rfind(names[i], 0) == 0) {
            return AgeUnit(i);
        }
    }
    return std::nullopt;
}

int usage() {
    std::fprintf(stderr, "usage: tandrel-bench search ROOT MASKS [--dirs|--only-dirs] [--newer N "
                         "UNIT] [--older N UNIT] [--size OP N UNIT] [--contains TEXT [--regex] "
                         "[--case-sensitive] [--words] [--binary] [--threads N]] [--paths]\n");
    return 2;
}

int search(const std::vector<std::string>& args) {
    SearchRequest request;
    std::vector<std::string> plain;
    bool printPaths = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto more = [&](std::size_t n) { return i + n < args.size(); };
        if (arg == "--dirs") {
            request.dirs = true;
        } else if (arg == "--only-dirs") {
            request.onlyDirs = true;
        } else if (arg == "--paths") {
            printPaths = true;
        } else if (arg == "--contains" && more(1)) {
            request.contains.text = QString::fromStdString(args[++i]);
        } else if (arg == "--regex") {
            request.contains.regex = true;
        } else if (arg == "--case-sensitive") {
            request.contains.caseSensitive = true;
        } else if (arg == "--words") {
            request.contains.wholeWords = true;
        } else if (arg == "--binary") {
            request.contains.binaryFiles = true;
        } else if (arg == "--threads" && more(1)) {
            request.contentThreads = std::stoi(args[++i]);
        } else if ((arg == "--newer" || arg == "--older") && more(2)) {
            const std::optional<AgeUnit> unit = ageUnit(args[i + 2]);
            if (!unit) {
                return usage();
            }
            const qint64 amount = std::stoll(args[i + 1]);
            if (arg == "--newer") {
                request.criteria.criterion = Criterion::NotOlderThan;
                request.criteria.notOlderAmount = amount;
                request.criteria.notOlderUnit = *unit;
            } else {
                request.criteria.criterion = Criterion::OlderThan;
                request.criteria.olderAmount = amount;
                request.criteria.olderUnit = *unit;
            }
            i += 2;
        } else if (arg == "--size" && more(3)) {
            const std::string& op = args[i + 1];
            request.criteria.criterion = Criterion::FileSize;
            request.criteria.sizeComparison = op == ">"    ? SizeComparison::Greater
                                              : op == "<"  ? SizeComparison::Less
                                              : op == "<>" ? SizeComparison::NotEqual
                                                           : SizeComparison::Equal;
            request.criteria.sizeAmount = QString::fromStdString(args[i + 2]);
            const char unit = args[i + 3].empty() ? 'b' : args[i + 3][0];
            request.criteria.sizeDivisor = CriteriaMatcher::divisorOf(unit == 'k'   ? 1
                                                                      : unit == 'm' ? 2
                                                                      : unit == 'g' ? 3
                                                                                    : 0);
            i += 3;
        } else {
            plain.push_back(arg);
        }
    }
    if (plain.size() != 2) {
        return usage();
    }
    // A relative ROOT is taken from the current folder, as find takes it.
    QByteArray root(plain[0].c_str());
    if (!root.startsWith('/')) {
        root = QFile::encodeName(QDir::currentPath()) + '/' + root;
    }
    request.folder = platform::fileNameFromBytes(root);
    request.text = QString::fromStdString(plain[1]);

    const long residentBefore = BenchCommand::residentKiB();
    ResultModel results;
    SearchRun run;
    QEventLoop loop;
    SearchEnd end = SearchEnd::Finished;
    QObject::connect(&run, &SearchRun::found,
                     [&](const std::vector<QByteArray>& batch) { results.append(batch); });
    QObject::connect(&run, &SearchRun::message,
                     [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    QObject::connect(&run, &SearchRun::finished, [&](SearchEnd e) {
        end = e;
        loop.quit();
    });
    constexpr qint64 tickMs = 10;
    QElapsedTimer clock;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    qint64 last = 0;
    qint64 worst = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last - tickMs);
        last = now;
    });
    clock.start();
    tick.start(tickMs);
    run.start(request);
    loop.exec();
    const qint64 elapsed = clock.elapsed();
    tick.stop();
    const long residentAfter = BenchCommand::residentKiB();
    if (printPaths) {
        for (int row = 0; row < results.count(); ++row) {
            const QByteArrayView path = results.pathBytes(row);
            std::fwrite(path.data(), 1, std::size_t(path.size()), stdout);
            std::fputc('\n', stdout);
        }
    } else {
        std::printf("found %d\n", results.count());
    }
    std::fprintf(stderr,
                 "search took %lld ms; main thread: worst timer delay %lld ms; resident memory "
                 "grew by %ld KiB\n",
                 static_cast<long long>(elapsed),
                 static_cast<long long>(std::max<qint64>(0, worst)),
                 residentAfter - residentBefore);
    return end == SearchEnd::Failed ? 1 : 0;
}

const BenchCommand searchCommand("search",
                                 "ROOT MASKS [--dirs|--only-dirs] [--newer N UNIT] [--older N "
                                 "UNIT] [--size OP N UNIT] [--contains TEXT [--regex] "
                                 "[--case-sensitive] [--words] [--binary] [--threads N]] [--paths]",
                                 search);

} // namespace
