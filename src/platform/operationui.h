#pragma once
// How a FileOperation talks to the user: progress, the questions it has to ask, refusals
// and the final list of failures. The engine calls these on its own thread; an
// implementation that shows windows must bring the calls to the GUI thread itself.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace platform {

// Unzip: extracting an archive, which asks the same conflict question. Restore: items moved
// out of the trash to where they were deleted from.
// Extract, Pack, UpdateArchive: archives as folders (out of one, into a new one, a change
// written into one).
enum class OperationKind {
    Copy,
    Move,
    Delete,
    Rename,
    Unzip,
    Restore,
    Extract,
    Pack,
    UpdateArchive
};

// An item that could not be processed and the system's reason.
struct OperationFailure {
    QString path;
    QString reason;
    int error = 0; // errno of the failing call; 0 for reasons of our own
};

struct OperationProgress {
    OperationKind kind = OperationKind::Copy;
    QString currentName; // the item being processed (full path)
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0; // 0 when unknown (delete, rename)
    std::uint64_t itemsDone = 0;
    std::uint64_t itemsTotal = 0;
};

// A name that already exists in the target folder.
struct Conflict {
    OperationKind kind = OperationKind::Copy;
    QString sourcePath;
    QString targetPath;
    bool sourceIsFolder = false;
    bool targetIsFolder = false;
    std::int64_t sourceSize = -1;
    std::int64_t targetSize = -1;
    QDateTime sourceModified;
    QDateTime targetModified;
    // The target is the source itself (a copy onto its own folder): only Skip and Keep both.
    bool sameItem = false;
    // False when Replace is not offered (the same item, or a folder that a file would replace).
    bool canReplace = true;
};

enum class ConflictAction { Replace, Skip, KeepBoth, Cancel };
struct ConflictAnswer {
    ConflictAction action = ConflictAction::Skip;
    bool applyToAll = false;
};

// A folder that exists in the target: merge the contents, skip the folder, or stop.
enum class MergeAction { Merge, Skip, Cancel };
struct MergeAnswer {
    MergeAction action = MergeAction::Merge;
    bool applyToAll = false;
};

// An item on a volume without a usable trash.
enum class PermanentDeleteAction { Delete, Skip, Cancel };
struct PermanentDeleteAnswer {
    PermanentDeleteAction action = PermanentDeleteAction::Skip;
    bool applyToAll = false;
};

class OperationUi {
public:
    virtual ~OperationUi() = default;

    virtual void started(OperationKind kind) = 0;
    // Called at most every 15 ms while the operation runs.
    virtual void progress(const OperationProgress& progress) = 0;
    // Polled between items and between chunks of a file; must be cheap.
    virtual bool cancelRequested() = 0;
    virtual ConflictAnswer askConflict(const Conflict& conflict) = 0;
    virtual MergeAnswer askMerge(const Conflict& conflict) = 0;
    virtual PermanentDeleteAnswer askPermanentDelete(const QString& path,
                                                     const QString& reason) = 0;
    // A refusal ("cannot copy a folder into itself").
    virtual void showMessage(const QString& text) = 0;
    // Once at the end, only when something failed.
    virtual void showFailures(const std::vector<OperationFailure>& failures) = 0;
    virtual void finished() = 0;
    // The language of the engine's own texts (reasons, refusals): English or Hungarian.
    virtual bool english() const { return true; }
};

} // namespace platform
