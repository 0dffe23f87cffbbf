#pragma once
#include "platform/volumes.h"

namespace platform {

// Test double: a fixed list of drives and their sizes.
class FakeVolumes : public Volumes {
public:
    struct Drive {
        Volume volume;
        std::optional<SpaceInfo> space;
    };
    std::vector<Drive> list;

    std::vector<Volume> drives() const override;
    std::optional<SpaceInfo> space(const QString& drive) const override;
};

} // namespace platform
