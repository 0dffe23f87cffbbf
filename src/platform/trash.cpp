#include "platform/trash.h"

#include "platform/systemerror.h"

#include <cerrno>
#include <fcntl.h>
#include <gio/gio.h>
#include <memory>
#include <unistd.h>

namespace platform {

namespace {

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};

} // namespace

TrashResult moveToTrash(const Path& path) {
    TrashResult result;
    // The item leaves its folder: without the right to change that folder (read-only
    // volume, immutable folder, no permission) it cannot go anywhere. Asking first gives the
    // system's own reason.
    if (::faccessat(AT_FDCWD, path.parent().c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        result.reason = systemErrorText(errno);
        return result;
    }
    const std::unique_ptr<GFile, GObjectDeleter> file(g_file_new_for_path(path.c_str()));
    GError* rawError = nullptr;
    const gboolean done = g_file_trash(file.get(), nullptr, &rawError);
    const std::unique_ptr<GError, GErrorDeleter> error(rawError);
    if (done) {
        result.status = TrashResult::Trashed;
        return result;
    }
    result.status = error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)
                        ? TrashResult::NoTrash
                        : TrashResult::Failed;
    result.reason = error ? QString::fromUtf8(error->message) : QStringLiteral("Unknown error");
    return result;
}

} // namespace platform
