#pragma once
// The pace of an archive run's progress reports: at most one every 15 ms, as the OperationUi
// expects.
#include <cstdint>

namespace archivefs {

class ProgressPace {
public:
    // A report is due now; the next one 15 ms later.
    bool due();

private:
    std::int64_t last_ = 0;
};

} // namespace archivefs
