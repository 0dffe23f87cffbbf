/*
 * Walks a folder tree and gives its contents new permission bits, owner and group. Each folder is
 * visited twice: before its contents it only gains bits, after them it loses those to be cleared.
 * An item is noted in a list before it is touched, and a failure or a stop goes through that list
 * backwards to put mode and ownership back.
 */
#include "fileops/permissiontree.h"

#include "platform/walker.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An item as it was before the walk changed it.
struct Before {
    platform::Path path;
    mode_t mode;
    uid_t uid;
    gid_t gid;
};

int changeMode(const platform::Path& path, mode_t mode) {
    return ::fchmodat(AT_FDCWD, path.c_str(), mode, 0) == 0 ? 0 : errno;
}

} // namespace

PermissionTree::Result PermissionTree::apply(const QString& folder, const Change& change,
                                             const platform::StopToken& stop) {
    Result result;
    std::vector<Before> changed;
    platform::WalkOptions options;
    options.foldersBefore = true;
    options.foldersAfter = true;
    options.systemFolders = platform::WalkOptions::SystemFolders::Enter;
    options.stop = stop.flag();
    const mode_t opening = mode_t(change.set) & 0777;
    const auto target = [&change](mode_t mode) {
        // Clearing comes after setting, so a bit in both ends up cleared; set-id and sticky bits
        // pass through. With set 0111 and clear 0007, 0640 becomes 0751 and then 0750.
        return (mode | (mode_t(change.set) & 0777)) & ~(mode_t(change.clear) & 0777) & 07777;
    };
    const auto fail = [&result](const platform::Path& path, int error) {
        result.error = error;
        result.failedPath = path.toString();
        return platform::WalkAction::Quit;
    };
    const platform::WalkEnd end = platform::Walker(options).walk(
        platform::Path::fromString(folder), [&](const platform::WalkItem& item) {
            if (item.depth == 0) {
                return platform::WalkAction::Continue;
            }
            if (item.error != 0 && !item.afterContents) {
                return fail(item.path, item.error);
            }
            if (item.kind == platform::WalkItem::Kind::Link) {
                return platform::WalkAction::Continue;
            }
            const mode_t mode = item.st.st_mode & 07777;
            // The mode left by the first visit is worked out again from the set bits, whichever
            // state item.st shows. A folder at 0755 with clear 0055 stays 0755 while its contents
            // are done and becomes 0700 here.
            if (item.isFolder() && item.afterContents) {
                // The bits that close the folder, now that its contents are done.
                const mode_t now = (mode | opening) & 07777;
                return target(now) != now && changeMode(item.path, target(now)) != 0
                           ? fail(item.path, errno)
                           : platform::WalkAction::Continue;
            }
            // Noted before the first change, so an item whose owner was changed but whose mode was
            // refused is put back too.
            changed.push_back({item.path, mode, item.st.st_uid, item.st.st_gid});
            // An id of -1 tells fchownat to leave that id as it is.
            const uid_t uid = change.owner ? uid_t(*change.owner) : uid_t(-1);
            const gid_t gid = change.group ? gid_t(*change.group) : gid_t(-1);
            if ((change.owner || change.group) &&
                ::fchownat(AT_FDCWD, item.path.c_str(), uid, gid, AT_SYMLINK_NOFOLLOW) != 0) {
                return fail(item.path, errno);
            }
            // A folder is first only opened up, so that the walk can go in.
            const mode_t wanted = item.isFolder() ? (mode | opening) & 07777 : target(mode);
            // After a change of owner the mode is set even when it is equal, because chown may
            // drop the set-id bits.
            if (wanted != mode || change.owner || change.group) {
                if (const int error = changeMode(item.path, wanted)) {
                    return fail(item.path, error);
                }
            }
            ++result.changed;
            return platform::WalkAction::Continue;
        });
    if (end == platform::WalkEnd::Stopped && result.error == 0) {
        result.error = ECANCELED;
    }
    // Ownership is put back before the mode for the same reason: chown could drop set-id bits just
    // restored.
    if (result.error != 0) {
        // Back in the opposite order: the contents of a folder before the folder.
        for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
            ::fchownat(AT_FDCWD, it->path.c_str(), it->uid, it->gid, AT_SYMLINK_NOFOLLOW);
            ::fchmodat(AT_FDCWD, it->path.c_str(), it->mode, 0);
        }
    }
    return result;
}
