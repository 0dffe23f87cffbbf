#pragma once
#include "platform/uniquefd.h"

#include <QByteArray>
#include <sys/types.h>

namespace archive {

// A file being written in a folder that receives its name only once it is complete. Where the
// file system supports O_TMPFILE the file has no name at all until then, so a run killed
// midway leaves nothing behind; elsewhere it is a hidden temporary file, removed when the
// file is abandoned (destroyed without publish()).
class PendingFile {
public:
    // Creates the file in the folder open as folderFd (the descriptor is duplicated) with the
    // given permission bits; throws ZipError with the errno, naming shownPath.
    PendingFile(int folderFd, mode_t mode, const QByteArray& shownPath);
    ~PendingFile();
    PendingFile(PendingFile&&) noexcept;
    PendingFile& operator=(PendingFile&&) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int fd() const { return file_.get(); }
    int folderFd() const { return folder_.get(); }
    // True when the file has no name (O_TMPFILE).
    bool anonymous() const { return tempName_.isEmpty(); }

    // Gives the file its name in the folder and closes it. With replace an existing item of
    // that name is replaced in one step; without, an existing name is left alone and EEXIST
    // returned (the file stays pending, so it can be published again). Returns 0 or an errno
    // value; after any error but EEXIST the file is gone.
    int publish(const QByteArray& name, bool replace);

private:
    void abandon();

    platform::UniqueFd folder_;
    platform::UniqueFd file_;
    QByteArray tempName_; // empty for an anonymous file
};

} // namespace archive
