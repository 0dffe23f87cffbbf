#pragma once
// Copy, move, delete and rename of an ItemSet. Runs on the calling thread and talks to the
// user only through an OperationUi.
//
// What it promises:
// - Copy keeps modification and access times, mode bits and the user.* extended attributes
//   (the stored attribute bits among them). Links are copied as links and never followed;
//   FIFOs, sockets and device files are recreated, never opened.
// - A folder is never copied or moved into itself. A copy onto its own folder offers
//   Keep both.
// - A move within one volume is a rename. Across volumes each file is copied, checked
//   against its source, written to disk, and only then is its source removed: a cancel or
//   an error leaves the file's source as it was and no partial target behind.
// - A replaced file is written beside the old one and renamed over it at the end, so the
//   old file survives a failed copy.
// - Every failure is listed once at the end (OperationUi::showFailures) and in the result.
#include "platform/itemset.h"
#include "platform/operationui.h"
#include "platform/path.h"

#include <atomic>
#include <functional>
#include <vector>

namespace platform {

struct [[nodiscard]] OperationResult {
    // Something was not done as asked: cancelled, skipped, refused or failed.
    bool aborted = false;
    // The user or the stop flag cancelled the operation.
    bool cancelled = false;
    // The destination folder could not be opened; nothing was done.
    bool destinationMissing = false;
    std::vector<OperationFailure> failures;
};

// Places in the engine's file I/O where a test can inject a fault.
enum class IoStep {
    OpenSource,   // before a source file is opened
    CopyChunk,    // before each chunk of a file's data
    RemoveSource, // before the source of a moved item is removed
};

class FileOperation {
public:
    // Returns 0 to go on, or an errno value with which the step fails.
    using FaultHook = std::function<int(IoStep step, const QString& path)>;

    explicit FileOperation(OperationUi& ui) : ui_(ui) {}

    // The operation stops like a Cancel once *flag is true (the program-wide abort flag).
    void setStopFlag(const std::atomic<bool>* flag) { stop_ = flag; }
    // For tests: called at every IoStep.
    void setFaultHook(FaultHook hook) { hook_ = std::move(hook); }
    // A new file is written under a temporary name and takes its own name, without replacing
    // anything, once it is complete: a kill in the middle leaves no part of a file under the
    // name, where a comparison by size and date would take it for a changed file.
    void setWholeFiles(bool on) { wholeFiles_ = on; }
    // Whether name is one under which the engine writes an entry before it takes its own name
    // (what a kill in the middle of a copy leaves behind).
    static bool isTemporaryName(QByteArrayView name);

    // Copies the items into destinationFolder ("a/x" into "b" makes "b/x").
    OperationResult copy(const ItemSet& items, const Path& destinationFolder);
    OperationResult copy(const ItemSet& items, const QString& destinationFolder);
    OperationResult move(const ItemSet& items, const Path& destinationFolder);
    OperationResult move(const ItemSet& items, const QString& destinationFolder);
    // The one item of items copied or moved into destinationFolder under name ("a/x" as
    // "b/y"); a move within its own folder renames it. Several items, or a name that is no
    // name ("", ".", "..", one holding "/"), are refused.
    OperationResult copyAs(const ItemSet& items, const Path& destinationFolder,
                           const QString& name);
    OperationResult moveAs(const ItemSet& items, const Path& destinationFolder,
                           const QString& name);
    // Moves the items to the trash; where a volume has none, asks before deleting for good.
    OperationResult remove(const ItemSet& items);
    // Deletes the items for good, without the trash (a folder with everything in it).
    OperationResult removePermanently(const ItemSet& items);
    // Deletes everything in the trash folders (the home trash, a volume's .Trash-$UID) for
    // good, with the items' records; the records left without an item go too.
    OperationResult emptyTrash(const std::vector<Path>& trashFolders);
    // Moves items at the top of a trash's files back to where they were deleted from, under
    // their original names, making the folders on the way that are gone. Conflicts are asked
    // as a move's; each item's .trashinfo goes once the item has left the trash, and an item
    // whose origin is not known stays there, listed as failed.
    OperationResult restoreFromTrash(const std::vector<Path>& trashedItems);
    // Renames the item at path to newName in the same folder.
    OperationResult rename(const Path& path, const QString& newName);
    OperationResult rename(const QString& path, const QString& newName);

private:
    OperationResult transferAs(OperationKind kind, const ItemSet& items,
                               const Path& destinationFolder, const QString& name);

    OperationUi& ui_;
    const std::atomic<bool>* stop_ = nullptr;
    FaultHook hook_;
    bool wholeFiles_ = false;
};

} // namespace platform
