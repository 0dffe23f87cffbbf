// tandrel-bench hexview / picture / icons: the viewer's work on one file without a window.
#include "benchcommand.h"

#include "platform/textdecoding.h"
#include "viewer/hexdocument.h"
#include "viewer/hexnavigator.h"
#include "viewer/iconlisting.h"
#include "viewer/pictureloader.h"
#include "viewer/textloader.h"
#include "viewer/viewedfile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Formats count lines from first on, as the list asks for its rows; returns the characters made.
qsizetype formatScreen(viewer::HexDocument& document, qint64 first, int count) {
    qsizetype characters = 0;
    for (int row = 0; row < count; ++row) {
        characters += document.lineText(first + row).size();
    }
    return characters;
}

int hexview(const std::vector<std::string>& args) {
    QString path;
    qint64 at = -1;
    int lines = 50;
    int repeat = 200;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--at" && i + 1 < args.size()) {
            at = std::atoll(args[++i].c_str());
        } else if (args[i] == "--lines" && i + 1 < args.size()) {
            lines = std::max(1, std::atoi(args[++i].c_str()));
        } else if (args[i] == "--repeat" && i + 1 < args.size()) {
            repeat = std::max(1, std::atoi(args[++i].c_str()));
        } else {
            path = platform::fileNameFromBytes(args[i].c_str());
        }
    }
    if (path.isEmpty()) {
        return 2;
    }
    const long residentBefore = BenchCommand::residentKiB();
    long residentPeak = residentBefore;
    std::vector<double> opens;
    std::vector<double> firsts;
    std::vector<double> jumps;
    qsizetype characters = 0;
    qint64 jumpedTo = 0;
    for (int round = 0; round < repeat; ++round) {
        viewer::HexDocument document;
        auto start = Clock::now();
        const int error = document.open(path);
        opens.push_back(microsecondsSince(start));
        if (error != 0) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path),
                         qPrintable(viewer::ViewedFile::errorText(error)));
            return 1;
        }
        start = Clock::now();
        characters += formatScreen(document, 0, lines);
        firsts.push_back(microsecondsSince(start));
        // The last screen, as Ctrl+End or the scroll bar's bottom shows it, or the line at --at.
        viewer::HexNavigator::View view;
        view.visible = lines;
        view.maxOffset = document.maxOffset();
        jumpedTo = at >= 0 ? at / 16 : viewer::HexNavigator::bottomOffset(view);
        start = Clock::now();
        characters += formatScreen(document, jumpedTo, lines);
        jumps.push_back(microsecondsSince(start));
        // While the file is still open.
        residentPeak = std::max(residentPeak, BenchCommand::residentKiB());
    }
    const double total =
        BenchCommand::median(opens) + BenchCommand::median(firsts) + BenchCommand::median(jumps);
    std::printf(
        "hexview %s: open %.1f us, first screen %.1f us, screen at line %lld %.1f us, "
        "together %.1f us (median of %d); %lld characters; resident memory grew by %ld KiB\n",
        qPrintable(path), BenchCommand::median(opens), BenchCommand::median(firsts),
        static_cast<long long>(jumpedTo), BenchCommand::median(jumps), total, repeat,
        static_cast<long long>(characters / repeat), residentPeak - residentBefore);
    return 0;
}

int picture(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return 2;
    }
    const QString path = platform::fileNameFromBytes(args[0].c_str());
    int width = 0;
    int height = 0;
    if (std::sscanf(args[1].c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        return 2;
    }
    const int repeat = args.size() > 3 && args[2] == "--repeat" ? std::atoi(args[3].c_str()) : 5;
    std::vector<double> times;
    viewer::PictureLoader::Result result;
    for (int round = 0; round < std::max(1, repeat); ++round) {
        const auto start = Clock::now();
        result = viewer::PictureLoader::load(path, QSize(width, height), QSize(width, 40));
        times.push_back(microsecondsSince(start));
        if (result.status != viewer::PictureLoader::Status::Decoded) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(result.error));
            return 1;
        }
    }
    std::printf("picture %s %dx%d into %dx%d: shown at %dx%d, %.2f ms (median of %zu)\n",
                qPrintable(path), result.size.width(), result.size.height(), width, height,
                result.image.width(), result.image.height(), BenchCommand::median(times) / 1000,
                times.size());
    return 0;
}

int icons(const std::vector<std::string>& args) {
    if (args.empty()) {
        return 2;
    }
    const QString path = platform::fileNameFromBytes(args[0].c_str());
    std::vector<double> times;
    std::size_t shown = 0;
    int count = 0;
    for (int round = 0; round < 50; ++round) {
        const auto start = Clock::now();
        const viewer::IconListing::Result listed = viewer::IconListing::run(path, 32);
        times.push_back(microsecondsSince(start));
        shown = listed.rows.size();
        count = listed.icons.count();
    }
    std::printf("icons %s: %d icons, %zu shown, %.2f ms (median of %zu)\n", qPrintable(path), count,
                shown, BenchCommand::median(times) / 1000, times.size());
    return 0;
}

int text(const std::vector<std::string>& args) {
    if (args.empty()) {
        return 2;
    }
    const QString path = platform::fileNameFromBytes(args[0].c_str());
    const long residentBefore = BenchCommand::residentKiB();
    const auto start = Clock::now();
    const viewer::TextLoader::Result result =
        viewer::TextLoader::load(path, viewer::TextLoader::Decoding::Default);
    const double elapsed = microsecondsSince(start);
    if (result.error != 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path),
                     qPrintable(viewer::ViewedFile::errorText(result.error)));
        return 1;
    }
    long peak = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            std::sscanf(line, "VmHWM: %ld", &peak);
        }
        std::fclose(f);
    }
    std::printf("text %s: %lld lines in %.2f s; resident memory grew by %ld KiB (peak %ld KiB)\n",
                qPrintable(path), static_cast<long long>(result.document->lineCount()),
                elapsed / 1e6, BenchCommand::residentKiB() - residentBefore, peak);
    return 0;
}

const BenchCommand
    hexviewCommand("hexview",
                   "FILE [--at OFFSET] [--lines N] [--repeat R]   open, first screen, last screen",
                   hexview);
const BenchCommand pictureCommand("picture", "FILE WxH [--repeat R]   decode and fit a picture",
                                  picture);
const BenchCommand iconsCommand("icons", "FILE   list the icons of a program or icon file", icons);
const BenchCommand textCommand("text", "FILE   load a file for the text view (read, decode, lines)",
                               text);

} // namespace
