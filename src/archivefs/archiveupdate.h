#pragma once
// A change written into an archive of a writable format (zip, tar and its compressed kinds):
// items of a folder on disk added into one of its folders (F5 into an archive panel), entries
// deleted (F8, and the second half of F6 out of one), a folder made (F7).
//
// The change is written as a new archive beside the old one, without a name while it is
// written where the file system allows (platform::ReplacementFile), and renamed over the old
// one only when it is complete: a cancel, a full disk, a failure or a kill leaves the original
// as it was. Entries that are kept are not unpacked where the format allows it (zip entries,
// encrypted ones included, are copied as stored). An archive that changed on disk since it was
// listed is not written over. The engine's questions (a name that exists in the archive:
// replace, skip, keep both; a folder that exists: merge), its progress and Cancel go through
// the OperationUi.
#include "archivefs/openarchive.h"

#include "platform/fileoperation.h"
#include "platform/operationui.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace archivefs {

class RewritePlan;

struct UpdateRequest {
    enum class Change { Add, Delete, MakeFolder };
    Change change = Change::Add;
    std::shared_ptr<const OpenArchive> archive;
    std::uint32_t folder = ArchiveIndex::Root; // the folder of the archive changed
    // Without archive: the archive file, opened when the run starts (listed anew when it
    // changed), and the folder by its path in it ("a/b").
    QString archiveFile;
    QByteArray folderPath;
    // Add: names the archive has are replaced without a question (an edited entry put back).
    bool replace = false;
    // Add: items of sourceFolder. Delete: entries of folder. MakeFolder: the new folder's
    // name ("a/b" makes both).
    QStringList names;
    QString sourceFolder;
};

class ArchiveUpdate {
public:
    ArchiveUpdate(UpdateRequest request, platform::OperationUi& ui);

    platform::OperationResult run(const std::atomic<bool>* stop = nullptr);

private:
    // Opens the archive of a request that names it by its file.
    bool reopen();
    // false when the user cancelled.
    bool planAdd(RewritePlan& plan);
    void planDelete(RewritePlan& plan);
    void planFolder(RewritePlan& plan);
    platform::ConflictAnswer askConflict(const QString& source, const struct stat& st,
                                         std::uint32_t node);
    // A name for a kept-both item in folder that neither the archive nor this change uses.
    QByteArray freeName(const QByteArray& folder, const QByteArray& name) const;
    void write(const RewritePlan& plan, std::uint64_t total);
    bool stopping();

    UpdateRequest request_;
    platform::OperationUi& ui_;
    const std::atomic<bool>* stop_ = nullptr;
    platform::OperationResult result_;
    std::vector<platform::OperationFailure> failures_;
    std::optional<platform::ConflictAnswer> conflictForAll_;
    std::optional<platform::MergeAnswer> mergeForAll_;
    // Paths this change adds, so that two of its items never share one.
    std::unordered_set<QByteArray> taken_;
};

} // namespace archivefs
