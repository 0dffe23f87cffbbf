#pragma once
#include "platform/uniquefd.h"

#include <QByteArray>
#include <ctime>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace archive {

// The folder an archive is extracted into. Every path below it is resolved so that it stays
// inside: a component that is a link leading out of the folder makes the path unusable.
class ExtractionTarget {
public:
    // Creates the folder (with its parents) when needed and opens it.
    explicit ExtractionTarget(const QByteArray& folder);

    // Where a file goes: its folder (created as needed) and its name there.
    struct Place {
        platform::UniqueFd folder;
        QByteArray name;
        QByteArray shownPath; // the full path, for messages
    };
    // Nothing when the path would lead outside.
    std::optional<Place> place(const std::vector<QByteArray>& components);

    enum class FolderResult { Outside, Existing, Created };
    // Creates the folders of components. The last one, when it is created here, starts with
    // mode plus the owner's rwx, so that it can be filled; finishFolders() gives it mode.
    FolderResult makeFolders(const std::vector<QByteArray>& components, mode_t mode);
    // Remembers the mode and time of a folder this extraction created.
    void setFolderAttributes(const std::vector<QByteArray>& components, mode_t mode,
                             std::time_t modified);
    // Gives the folders their modes and times, the deepest first, after their contents are
    // written (writing a file changes its folder's time; a read-only folder takes no files).
    void finishFolders();

    // A name in folderFd that does not exist yet: "name (2).ext", "name (3).ext", ...
    static QByteArray freeName(int folderFd, const QByteArray& name);

    const QByteArray& folder() const { return path_; }
    QByteArray shownPath(const std::vector<QByteArray>& components, std::size_t count) const;

private:
    std::optional<platform::UniqueFd> openFolder(const std::vector<QByteArray>& components,
                                                 std::size_t count, mode_t lastMode,
                                                 bool* created = nullptr);

    struct FolderAttributes {
        std::vector<QByteArray> components;
        mode_t mode;
        std::time_t modified;
    };

    QByteArray path_;
    platform::UniqueFd root_;
    std::vector<FolderAttributes> folders_;
};

} // namespace archive
