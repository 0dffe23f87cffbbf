// tandrel-bench COMMAND ARGS...: runs one operation of the program without a window.
#include "benchcommand.h"

#include <QCoreApplication>
#include <clocale>
#include <cstdio>
#include <cstring>

static void usage() {
    std::fprintf(stderr, "usage: tandrel-bench COMMAND ARGS...\n");
    for (const BenchCommand* c : BenchCommand::all()) {
        std::fprintf(stderr, "  %s %s\n", c->name.c_str(), c->usage.c_str());
    }
}

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        usage();
        return 2;
    }
    for (const BenchCommand* c : BenchCommand::all()) {
        if (c->name == argv[1]) {
            return c->run(std::vector<std::string>(argv + 2, argv + argc));
        }
    }
    usage();
    return 2;
}
