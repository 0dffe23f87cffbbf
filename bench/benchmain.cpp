// tandrel-bench COMMAND ARGS...: runs one operation of the program without a window.
#include "benchcommand.h"

#include "platform/threadpools.h"
#include "settings/styletable.h"
#include "settings/ui/styleengine.h"

#include <QApplication>
#include <QCoreApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static void usage() {
    std::fprintf(stderr, "usage: tandrel-bench COMMAND ARGS...\n");
    for (const BenchCommand* c : BenchCommand::all()) {
        std::fprintf(stderr, "  %s %s\n", c->name.c_str(), c->usage.c_str());
    }
}

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (argc < 2) {
        usage();
        return 2;
    }
    for (const BenchCommand* c : BenchCommand::all()) {
        if (c->name != argv[1]) {
            continue;
        }
        const std::vector<std::string> args(argv + 2, argv + argc);
        if (!c->widgets) {
            QCoreApplication app(argc, argv);
            return c->run(args);
        }
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        }
        QApplication app(argc, argv);
        platform::ThreadPools::reserveGlobalForPainting();
        // The windows of the program are drawn in its start-up style.
        StyleEngine::applyByName(StyleTable::name(StyleTable::GlowIndex));
        return c->run(args);
    }
    usage();
    return 2;
}
