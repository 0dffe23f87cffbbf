#pragma once
#include "platform/volumes.h"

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

    std::vector<Volume> drives() const override;
    std::optional<SpaceInfo> space(const QString& drive) const override;
    DriveStatus probe(const QString& drive, std::chrono::milliseconds deadline) const override;

private:
    const Drive* find(const QString& drive) const;
};

} // namespace platform
