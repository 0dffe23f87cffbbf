#pragma once
// Sub-commands of tandrel-bench register themselves with a static BenchCommand object.
#include <functional>
#include <string>
#include <vector>

struct BenchCommand {
    using Run = std::function<int(const std::vector<std::string>& args)>;
    BenchCommand(std::string name, std::string usage, Run run);

    std::string name;
    std::string usage;
    Run run;

    static std::vector<const BenchCommand*>& all();
};
