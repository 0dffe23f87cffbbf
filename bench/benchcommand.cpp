#include "benchcommand.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

BenchCommand::BenchCommand(std::string name_, std::string usage_, Run run_, bool widgets_)
    : name(std::move(name_)), usage(std::move(usage_)), run(std::move(run_)), widgets(widgets_) {
    all().push_back(this);
}

std::vector<const BenchCommand*>& BenchCommand::all() {
    static std::vector<const BenchCommand*> commands;
    return commands;
}

long BenchCommand::residentKiB() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

double BenchCommand::median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}
