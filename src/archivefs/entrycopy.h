#pragma once
// One entry of an archive as a file of its own in the private folder: an archive inside an
// archive is read from there, an entry is viewed, edited or opened there.
#include "archivefs/archivepasswords.h"
#include "archivefs/openarchive.h"

#include <QString>
#include <atomic>
#include <memory>

namespace archivefs {

struct [[nodiscard]] EntryCopy {
    std::shared_ptr<PrivateCopy> folder; // removes the copy when the last holder lets go
    QString path;                        // the copy, named as the entry
    QString error;
    // The entry is encrypted and the password was declined or not right.
    bool needsPassword = false;
    bool wrongPassword = false;

    bool ok() const { return !path.isEmpty(); }

    // Copies the file node of archive. prompt may be empty (a panel's read cannot ask): then
    // an encrypted entry without a known password gives needsPassword.
    static EntryCopy make(const OpenArchive& archive, std::uint32_t node,
                          const PasswordPrompt& prompt, const std::atomic<bool>* stop);
};

} // namespace archivefs
