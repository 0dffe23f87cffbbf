#pragma once
#include "archive/ziplist.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace archive {

struct ZipHeader;
class ZipFile;

// What a zip or unzip run shows; the zip window forwards these to its controls.
class ZipRunView {
public:
    virtual ~ZipRunView() = default;
    virtual void pumpEvents() {}
    virtual void selectEntry(int /*index*/) {}
    virtual void showName(const QString& /*name*/) {}
    virtual void setBar(int /*percent*/) {}   // the current entry
    virtual void setGauge(int /*percent*/) {} // the whole run
    virtual void warning(const QString& /*text*/) {}
    // The run is over: refresh both panels, show the completion text, enable Zip and UnZip.
    virtual void finished() {}
};

// The zip window's runs without the window: each listed file F is packed into F.zip (with the
// password, when there is one), each listed folder D into D.zip (never encrypted); each listed
// zip archive is unpacked next to itself, or into a folder named after it when it holds more
// than one entry. Progress comes per block; cancel() stops at the next block or list entry.
class ZipRun {
public:
    ZipRun(ZipList list, QString password, ZipRunView& view);

    void zip();
    void unzip();
    void cancel() { abort_ = true; }
    bool aborted() const { return abort_; }

private:
    void packFile(const QString& path);
    void packFolder(const QString& path);
    void unpack(const QString& path);
    void prepare(ZipFile& zip);
    bool progress(const QString& name, const ZipHeader& header, std::uint64_t position);
    void setGauge(int percent);
    void reportError(const class ZipError& error);

    ZipList list_;
    QString password_;
    ZipRunView& view_;
    bool abort_ = false;
    std::uint64_t total_ = 0;
    std::uint64_t completed_ = 0; // bytes of the archives and entries done
    QString entryName_;           // entry in progress
    int gauge_ = 0;
};

} // namespace archive
