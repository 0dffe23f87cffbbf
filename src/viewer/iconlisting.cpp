#include "viewer/iconlisting.h"

namespace viewer {

IconListing::Result IconListing::run(const QString& path, int size, const std::atomic<bool>* stop) {
    Result result;
    result.icons = IconResources::read(path);
    for (int i = 0; i < result.icons.count(); ++i) {
        if (stop && stop->load()) {
            result.stopped = true;
            result.rows.clear();
            return result;
        }
        QImage image = result.icons.image(i, size);
        if (!image.isNull()) {
            result.rows.push_back(Row{i, std::move(image)});
        }
    }
    return result;
}

} // namespace viewer
