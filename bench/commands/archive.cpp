// tandrel-bench zip / unzip: the zip window's runs without a window, timed.
#include "benchcommand.h"

#include "archive/ziplist.h"
#include "archive/ziprun.h"
#include "platform/path.h"
#include "platform/runview.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <cstdio>

namespace {

// Prints what the window would show in message boxes; an existing item is never replaced
// (the entry is skipped, and the run fails).
class ConsoleZipView : public platform::RunView {
public:
    platform::Button ask(const QString& text, platform::MessageIcon, platform::Buttons) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return platform::Ok;
    }
    platform::ConflictAnswer askConflict(const platform::Conflict& conflict) override {
        std::fprintf(stderr, "exists, skipped: %s\n", qPrintable(conflict.targetPath));
        return {platform::ConflictAction::Skip, false};
    }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int zipRun(const std::vector<std::string>& args, bool pack) {
    if (args.empty() || args.size() > 2) {
        return 2;
    }
    // Paths and passwords as the bytes given: names that are not UTF-8 reach their files.
    const platform::Path item = platform::Path::fromBytes(QByteArray::fromStdString(args[0]));
    const platform::Path absolute =
        item.isAbsolute() ? item
                          : platform::Path::fromString(QDir::currentPath()).child(item.bytes());
    const QString password = args.size() > 1 ? QString::fromUtf8(args[1]) : QString();
    const auto start = std::chrono::steady_clock::now();
    const archive::ZipList list =
        archive::ZipList::build(absolute.parent().toString(), {absolute.fileName()}, {});
    if (list.paths.isEmpty()) {
        std::fprintf(stderr, "nothing to %s: %s\n", pack ? "pack" : "unpack", args[0].c_str());
        return 1;
    }
    ConsoleZipView view;
    archive::ZipRun run(list, password, view);
    const platform::OperationResult result = pack ? run.zip() : run.unzip();
    std::printf("%s %s: %.3f s\n", pack ? "zip" : "unzip", args[0].c_str(), secondsSince(start));
    if (!result.failures.empty()) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(archive::ZipRun::failureText(result.failures)
                                    .replace(QLatin1Char('\r'), QLatin1Char('\n'))));
    }
    return result.aborted ? 1 : 0;
}

const BenchCommand zipCommand("zip", "PATH [PASSWORD]   pack a file or folder into PATH.zip",
                              [](const std::vector<std::string>& args) {
                                  return zipRun(args, true);
                              });

const BenchCommand unzipCommand("unzip", "ARCHIVE [PASSWORD]   unpack as the zip window does",
                                [](const std::vector<std::string>& args) {
                                    return zipRun(args, false);
                                });

} // namespace
