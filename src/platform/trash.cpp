#include "platform/trash.h"

#include "platform/systemerror.h"
#include "platform/texts.h"
#include "platform/trashlisting.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <gio/gio.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};

QString nameTooLong() {
    return Texts::current().text("This item cannot go to the trash: its name is too long.");
}

bool isFolder(const Path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool allDigits(const QByteArray& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A trash folder by its name and place, with the files and info folders inside.
bool isTrashFolder(const Path& folder) {
    const QByteArray name = folder.name();
    const bool named = folder == TrashListing::homeTrash() ||
                       (name.startsWith(".Trash-") && allDigits(name.mid(7))) ||
                       (folder.parent().name() == ".Trash" && allDigits(name));
    return named && isFolder(folder.child("info"));
}

} // namespace

std::optional<TrashPlace> trashPlaceOf(const Path& path) {
    for (Path at = path.parent(); !at.isEmpty() && !at.isRoot(); at = at.parent()) {
        if (at.name() != "files" || !isTrashFolder(at.parent())) {
            continue;
        }
        TrashPlace place;
        place.trashFolder = at.parent();
        if (path.parent() == at) {
            place.info = place.trashFolder.child("info").child(path.name() + ".trashinfo");
        }
        return place;
    }
    return std::nullopt;
}

TrashResult moveToTrash(const Path& path) {
    TrashResult result;
    // The item leaves its folder: without the right to change that folder (read-only
    // volume, immutable folder, no permission) it cannot go anywhere. Asking first gives the
    // system's own reason.
    if (::faccessat(AT_FDCWD, path.parent().c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        result.reason = systemErrorText(errno);
        return result;
    }
    // The trash keeps a "<name>.trashinfo" beside the item, which a name near the limit of
    // the file system cannot have.
    if (path.name().size() + qsizetype(sizeof ".trashinfo") - 1 > NAME_MAX) {
        result.status = TrashResult::NoTrash;
        result.reason = nameTooLong();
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
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_FILENAME_TOO_LONG)) {
        result.status = TrashResult::NoTrash;
        result.reason = nameTooLong();
        return result;
    }
    result.status = error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)
                        ? TrashResult::NoTrash
                        : TrashResult::Failed;
    result.reason =
        error ? QString::fromUtf8(error->message) : Texts::current().text("Unknown error");
    return result;
}

} // namespace platform
