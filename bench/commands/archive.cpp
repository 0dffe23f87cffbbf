// tandrel-bench zip / unzip: the zip window's runs without a window, timed.
#include "benchcommand.h"

#include "archive/ziplist.h"
#include "archive/ziprun.h"

#include <QFileInfo>
#include <chrono>
#include <cstdio>

namespace {

// Prints what the window would show in message boxes.
class ConsoleZipView : public archive::ZipRunView {
public:
    void warning(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int zipRun(const std::vector<std::string>& args, bool pack) {
    if (args.empty() || args.size() > 2) {
        return 2;
    }
    const QFileInfo item(QString::fromStdString(args[0]));
    const QString password = args.size() > 1 ? QString::fromStdString(args[1]) : QString();
    const auto start = std::chrono::steady_clock::now();
    const archive::ZipList list =
        archive::ZipList::build(item.absolutePath(), {item.fileName()}, {});
    if (list.paths.isEmpty()) {
        std::fprintf(stderr, "nothing to %s: %s\n", pack ? "pack" : "unpack", args[0].c_str());
        return 1;
    }
    ConsoleZipView view;
    archive::ZipRun run(list, password, view);
    if (pack) {
        run.zip();
    } else {
        run.unzip();
    }
    std::printf("%s %s: %.3f s\n", pack ? "zip" : "unzip", args[0].c_str(), secondsSince(start));
    return 0;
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
