#pragma once
#include "platform/volumes.h"

#include <atomic>
#include <memory>

namespace platform {

// Test double: a fixed list of drives and their sizes.
class FakeVolumes : public Volumes {
public:
    struct Drive {
        Volume volume;
        std::optional<SpaceInfo> space;
        // A drive that never answers: probe() reports it as not responding.
        bool responding = true;
    };
    std::vector<Drive> list;
    // How often a drive's space was asked for (from any thread); copies count together.
    std::shared_ptr<std::atomic<int>> spaceAsked = std::make_shared<std::atomic<int>>(0);
    // A busy disk: every answer has a byte more free than the one before.
    bool busy = false;

    std::vector<Volume> drives() const override;
    std::optional<SpaceInfo> space(const QString& drive) const override;
    DriveStatus probe(const QString& drive, std::chrono::milliseconds deadline) const override;

private:
    const Drive* find(const QString& drive) const;
};

} // namespace platform
