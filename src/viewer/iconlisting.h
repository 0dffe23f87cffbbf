#pragma once
// Listing a file's icons for the viewer's strip, on a worker: the icons are read and each is
// drawn at strip size. An icon none of whose images decodes is left out of the rows.
#include "viewer/iconresources.h"

#include <atomic>
#include <vector>

namespace viewer {

class IconListing {
public:
    struct Row {
        int index = 0; // the icon's number in the file
        QImage image;
    };
    struct Result {
        IconResources icons;
        std::vector<Row> rows;
        bool stopped = false; // stop was set before the listing ended
    };

    static Result run(const QString& path, int size, const std::atomic<bool>* stop = nullptr);
};

} // namespace viewer
