#pragma once
// Packs items of one folder into a new archive (or one archive per item) in another folder:
// zip, 7z, tar.gz, tar.xz or tar.zst, at a chosen level, zip with the traditional encryption or
// AES and 7z with AES when a password is given. Each archive is written under no name (or a
// hidden one) in the target folder and gets its name only when it is complete, so a cancel, a
// full disk or a kill leaves no part of it; an existing name is never replaced without the
// engine's conflict question. The pack command and `tandrel-bench archive pack` run it.
#include "archivefs/archiveformat.h"

#include "platform/fileoperation.h"
#include "platform/operationui.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>
#include <vector>

namespace archivefs {

enum class PackFormat { Zip, SevenZip, TarGz, TarXz, TarZst };

struct PackRequest {
    QString folder;      // where the items are
    QStringList names;   // the items, by name in folder
    QString destination; // the folder the archives go into
    QString archiveName; // the one archive's name; unused with onePerItem
    PackFormat format = PackFormat::Zip;
    int level = -1; // on the format's scale (levels()); below 0 its default
    std::optional<QString> password;
    bool zipAes = true; // zip: AES-256, otherwise the traditional zip encryption
    bool onePerItem = false;
};

class ArchivePacker {
public:
    ArchivePacker(PackRequest request, platform::OperationUi& ui);

    platform::OperationResult run(const std::atomic<bool>* stop);

    static const std::vector<PackFormat>& formats();
    // ".zip", ".7z", ".tar.gz", ".tar.xz", ".tar.zst".
    static QString extension(PackFormat format);
    static ArchiveFormat archiveFormat(PackFormat format);
    struct Levels {
        int lowest = 0;
        int highest = 9;
        int standard = 6;
    };
    static Levels levels(PackFormat format);
    // Whether a password can be given: zip always; 7z when 7-Zip is installed (libarchive
    // writes no encrypted 7z); tar never.
    static bool takesPassword(PackFormat format);
    // The archive's name for names of folder: an item's name without its extension, for
    // several items the folder's name ("archive" for "/").
    static QString proposedName(const QString& folder, const QStringList& names, PackFormat format);
    // name with the extension of one format put in place of another's (or added).
    static QString withExtension(const QString& name, PackFormat format);
    // The name given is one name in a folder (not empty, ".", ".." or holding "/").
    static bool validName(const QString& name);

private:
    struct Plan {
        QString name; // of the archive in the destination
        QStringList items;
        bool replace = false;
        std::uint64_t bytes = 0; // of the files in it
    };
    // Whether the archive of plan is made (under the name the answer gave), skipped or the
    // whole run cancelled.
    enum class Answer { Go, Skip, Cancel };
    Answer resolveConflict(int destinationFd, Plan& plan);
    void countTotals(int folderFd, std::vector<Plan>& plans);
    bool packWithLibarchive(int folderFd, int destinationFd, Plan& plan);
    bool packWithSevenZip(int destinationFd, Plan& plan);
    // Gives the finished archive its name; asks again when the name was taken meanwhile.
    template <typename Publish> bool publish(int destinationFd, Plan& plan, Publish&& attempt);
    void report(const QString& current, bool force = false);
    bool stopping();
    void fail(const QString& path, const QString& reason, int error = 0);

    PackRequest request_;
    platform::OperationUi& ui_;
    const std::atomic<bool>* stop_ = nullptr;
    bool cancelled_ = false;
    bool applyToAll_ = false;
    platform::ConflictAction allAction_ = platform::ConflictAction::Skip;
    platform::OperationProgress progress_;
    std::int64_t lastReportNs_ = 0;
    std::vector<platform::OperationFailure> failures_;
};

} // namespace archivefs
