#pragma once
// A stop request shared between whoever starts a run and the run itself. Copies share one
// flag, so a run keeps its own token and nothing else can stop it by accident.
#include <atomic>
#include <memory>

namespace platform {

class StopToken {
public:
    StopToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    bool stopRequested() const { return flag_->load(std::memory_order_relaxed); }
    void requestStop() const { flag_->store(true, std::memory_order_relaxed); }
    // For code that polls a plain flag (the file operation engine).
    const std::atomic<bool>* flag() const { return flag_.get(); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

} // namespace platform
