#pragma once
// Sub-commands of tandrel-bench register themselves with a static BenchCommand object.
#include <functional>
#include <string>
#include <vector>

struct BenchCommand {
    using Run = std::function<int(const std::vector<std::string>& args)>;
    // widgets: the command shows widgets (offscreen unless a display is set), so it runs
    // under a QApplication instead of a QCoreApplication.
    BenchCommand(std::string name, std::string usage, Run run, bool widgets = false);

    std::string name;
    std::string usage;
    Run run;
    bool widgets = false;

    static std::vector<const BenchCommand*>& all();
    // Resident memory of this process now, in KiB.
    static long residentKiB();
    // The middle value (the upper one of the two middle values of an even count); 0 for none.
    static double median(std::vector<double> values);
};
