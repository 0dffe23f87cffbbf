#pragma once
#include "platform/uniquefd.h"

#include <QByteArray>
#include <ctime>
#include <optional>
#include <vector>

namespace archive {

// The folder an archive is extracted into. Every path below it is resolved so that it stays
// inside: a component that is a link leading out of the folder makes the path unusable. Files
// are written under a temporary name and renamed into place only when complete, so a failed
// entry never replaces an existing file.
class ExtractionTarget {
public:
    // Creates the folder (with its parents) when needed and opens it.
    explicit ExtractionTarget(const QByteArray& folder);

    class NewFile {
    public:
        NewFile(NewFile&&) noexcept = default;
        NewFile& operator=(NewFile&&) noexcept = default;
        ~NewFile();

        void write(const void* data, std::size_t size);
        // Sets time and permissions (when mode is not 0) and puts the file under its name.
        void commit(std::time_t modified, unsigned mode);

    private:
        friend class ExtractionTarget;
        NewFile() = default;

        platform::UniqueFd folder_;
        platform::UniqueFd file_;
        QByteArray tempName_;
        QByteArray name_;
        QByteArray shownPath_;
    };

    // Creates the folders of components; false when they would lead outside.
    bool makeFolders(const std::vector<QByteArray>& components);
    // Starts the file of components (folders created as needed); nothing when it would lead
    // outside.
    std::optional<NewFile> createFile(const std::vector<QByteArray>& components);

    const QByteArray& folder() const { return path_; }

private:
    std::optional<platform::UniqueFd> openFolder(const std::vector<QByteArray>& components,
                                                 std::size_t count);
    QByteArray shownPath(const std::vector<QByteArray>& components, std::size_t count) const;

    QByteArray path_;
    platform::UniqueFd root_;
};

} // namespace archive
