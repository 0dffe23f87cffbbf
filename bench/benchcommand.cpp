#include "benchcommand.h"

BenchCommand::BenchCommand(std::string name_, std::string usage_, Run run_, bool widgets_)
    : name(std::move(name_)), usage(std::move(usage_)), run(std::move(run_)), widgets(widgets_) {
    all().push_back(this);
}

std::vector<const BenchCommand*>& BenchCommand::all() {
    static std::vector<const BenchCommand*> commands;
    return commands;
}
