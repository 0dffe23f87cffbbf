#pragma once
// F5 out of an archive: the chosen entries of one folder of an archive, with everything below
// the chosen folders, written into a folder on disk. The engine's questions (a name that
// exists: replace, skip, keep both; a folder that exists: merge), its progress and Cancel go
// through the OperationUi; every refusal and failure is listed at the end.
//
// Nothing is written outside the target: an entry with an absolute name or a ".." in it is
// refused, a symbolic link that leads out of the target (absolute, or climbing above it) is
// refused, and a link already in the target never leads a write out of it. A file is written
// nameless and gets its name only when all of its data is there, so a cancel, a failure or a
// kill leaves no half-written file. An archive that expands beyond reason (a zip bomb) stops
// the run.
#include "archivefs/archivepasswords.h"
#include "archivefs/openarchive.h"

#include "platform/fileoperation.h"
#include "platform/operationui.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

namespace archivefs {

struct ExtractionRequest {
    std::shared_ptr<const OpenArchive> archive;
    std::uint32_t folder = ArchiveIndex::Root; // the folder of the archive the names are in
    QStringList names;                         // chosen entries of that folder
    QString destination;                       // a folder on disk
};

class ExtractionRun {
public:
    ExtractionRun(ExtractionRequest request, platform::OperationUi& ui, PasswordPrompt prompt);

    platform::OperationResult run(const std::atomic<bool>* stop = nullptr);
    // After run: the names whose entries were all written, nothing skipped or failed (what a
    // move out of the archive may delete).
    const QStringList& wholeNames() const { return whole_; }

    // Where extraction stops: the nodes of names in folder, or the names that are not there.
    static std::vector<std::uint32_t> nodesOf(const ArchiveIndex& index, std::uint32_t folder,
                                              const QStringList& names, QStringList* missing);

private:
    struct Item;
    class Writer;

    ExtractionRequest request_;
    platform::OperationUi& ui_;
    PasswordPrompt prompt_;
    // Per chosen name: something of it was skipped or failed.
    std::vector<char> incomplete_;
    QStringList whole_;
};

} // namespace archivefs
