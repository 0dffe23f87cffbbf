#pragma once
#include "archive/ziplist.h"
#include "platform/fileoperation.h"
#include "platform/operationui.h"
#include "platform/runview.h"
#include "platform/stoptoken.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Job;
}

namespace archive {

struct ZipHeader;
class ZipFile;

// The zip and unzip runs of every window that offers them: each listed file F is packed into
// F.zip, each listed folder D into D.zip (both with the password, when there is one); each
// listed zip archive is unpacked next to itself, or into a folder named after it when it
// holds more than one entry. Progress comes per block; a stop request ends the run at the next
// block or list entry. Progress, warnings ("Invalid password!") and the question about an
// entry that would be unpacked onto an existing item go through the view. The result lists
// what was not done: items left out of a folder archive, entries that failed or were refused,
// archives that could not be read or written.
class ZipRun {
public:
    ZipRun(ZipList list, QString password, platform::RunView& view,
           platform::StopToken stop = platform::StopToken());

    platform::OperationResult zip();
    platform::OperationResult unzip();
    void cancel() const { stop_.requestStop(); }
    bool aborted() const { return stop_.stopRequested(); }

    // A zip or unzip run as a job of the program's job list, as the windows start it. list
    // gives the items on the job's thread (a list from elsewhere is looked at there); the
    // view is kept while the job lasts. sources and folder name what the job works on.
    static std::unique_ptr<platform::Job> job(bool unpacking, std::function<ZipList()> list,
                                              QString password,
                                              std::shared_ptr<platform::RunView> view,
                                              QStringList sources, QString folder);

    // The text of the box that ends a run with failures: the failures by archive.
    static QString failureText(const std::vector<platform::OperationFailure>& failures);

private:
    void packFile(const QString& path);
    void packFolder(const QString& path);
    void unpack(const QString& path);
    void prepare(ZipFile& zip);
    bool progress(const QString& name, const ZipHeader& header, std::uint64_t position);
    void setGauge(int percent);
    void fail(const QString& archive, const QString& reason, int error = 0);
    void fail(const QString& archive, const class ZipError& error);
    platform::ConflictAnswer conflict(const platform::Conflict& conflict);
    platform::OperationResult finish();

    ZipList list_;
    QString password_;
    platform::RunView& view_;
    platform::StopToken stop_;
    std::uint64_t total_ = 0;
    std::uint64_t completed_ = 0; // bytes of the archives and entries done
    QString entryName_;           // entry in progress
    int gauge_ = 0;
    std::vector<platform::OperationFailure> failures_;
    bool skipped_ = false;
    std::optional<platform::ConflictAnswer> forAll_; // a conflict answer given "for all"
};

} // namespace archive
