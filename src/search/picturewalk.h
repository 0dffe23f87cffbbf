#pragma once
// The walk of the picture search: every picture file below a folder, found by the masks
// "*.wmf", "*.ico", "*.gif", "*.jpeg", "*.bmp", "*.emf", "*.jpg", "*.tif", "*.tiff", "*.png",
// "*.raw", "*.psp", "*.tga", "*.webp" (matched without regard to case). A folder lists its
// pictures mask by mask in that order, then its subfolders follow one after another. Names
// keep their bytes and case; a file is listed once. Files that cannot be opened for reading
// are left out. Runs on a worker and hands its finds over in batches.
#include "platform/path.h"
#include "platform/walker.h"

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

namespace search {

struct FoundPicture {
    platform::Path path;
    QString caption; // the file name
};

class PictureWalk {
public:
    // The masks in their order.
    static const std::vector<QByteArray>& masks();
    // The first mask a file name matches, or -1.
    static int maskIndex(QByteArrayView name);

    // found: a batch of pictures and the number found so far, at most every batchInterval
    // milliseconds (and once at the end); examined: the folder being looked through.
    struct Callbacks {
        std::function<void(std::vector<FoundPicture>&& batch, int total)> found;
        std::function<void(const platform::Path& folder)> examining;
    };
    static platform::WalkEnd run(const platform::Path& root, const std::atomic<bool>* stop,
                                 const Callbacks& callbacks, int batchInterval = 100);
};

} // namespace search
