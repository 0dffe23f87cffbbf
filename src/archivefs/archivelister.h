#pragma once
// Reads the entries of an archive into an ArchiveIndex: a zip archive from its central
// directory alone (the entries' data is not touched), every other kind through libarchive,
// which reads the headers and skips the data, and a 7z archive whose names are encrypted
// through 7-Zip with the password.
#include "archivefs/archiveindex.h"

#include <QString>
#include <atomic>
#include <memory>
#include <optional>

namespace archivefs {

struct [[nodiscard]] Listing {
    std::shared_ptr<const ArchiveIndex> index; // none when the archive could not be listed
    QString error;
    // The names are encrypted and no password, or not the right one, was given.
    bool needsPassword = false;
    bool wrongPassword = false;
};

class ArchiveLister {
public:
    // file: the archive's path; password: the one known for it; shown: the archive's name in
    // messages (file when empty).
    static Listing list(const QString& file, const std::optional<QString>& password = {},
                        const std::atomic<bool>* stop = nullptr, const QString& shown = {});

    // "The archive X cannot be read:" and the reason.
    static QString cannotRead(const QString& file, const QString& reason);

private:
    static Listing listWithLibarchive(const QString& file, const std::optional<QString>& password,
                                      const std::atomic<bool>* stop, const QString& shown);
    static Listing listWithSevenZip(const QString& file, const std::optional<QString>& password,
                                    const QString& shown);
};

} // namespace archivefs
