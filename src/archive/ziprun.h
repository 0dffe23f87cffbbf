#pragma once
#include "archive/ziplist.h"
#include "platform/fileoperation.h"
#include "platform/operationui.h"
#include "platform/stoptoken.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace archive {

struct ZipHeader;
class ZipFile;

// What a zip or unzip run shows. The run calls these on its own thread; the zip window
// forwards them to its controls on the window's thread.
class ZipRunView {
public:
    virtual ~ZipRunView() = default;
    virtual void selectEntry(int /*index*/) {}
    virtual void showName(const QString& /*name*/) {}
    virtual void setBar(int /*percent*/) {}   // the current entry
    virtual void setGauge(int /*percent*/) {} // the whole run
    // A message that has to be seen while the run goes on ("Invalid password!").
    virtual void warning(const QString& /*text*/) {}
    // An entry would be unpacked onto an existing item. The default leaves the item alone.
    virtual platform::ConflictAnswer askConflict(const platform::Conflict& /*conflict*/) {
        return {platform::ConflictAction::Skip, false};
    }
};

// The zip window's runs without the window: each listed file F is packed into F.zip, each
// listed folder D into D.zip (both with the password, when there is one); each listed zip
// archive is unpacked next to itself, or into a folder named after it when it holds more than
// one entry. Progress comes per block; a stop request ends the run at the next block or list
// entry. The result lists what was not done: items left out of a folder archive, entries that
// failed or were refused, archives that could not be read or written.
class ZipRun {
public:
    ZipRun(ZipList list, QString password, ZipRunView& view,
           platform::StopToken stop = platform::StopToken());

    platform::OperationResult zip();
    platform::OperationResult unzip();
    void cancel() const { stop_.requestStop(); }
    bool aborted() const { return stop_.stopRequested(); }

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
    ZipRunView& view_;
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
