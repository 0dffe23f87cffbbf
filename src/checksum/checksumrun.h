#pragma once
#include "platform/writecheck.h"

#include <QString>
#include <QStringList>

namespace checksum {

// What a checksum run shows; the checksum window forwards these to its controls.
class ChecksumRunView {
public:
    virtual ~ChecksumRunView() = default;
    virtual void pumpEvents() {}
    virtual void showName(const QString& /*path*/) {}
    virtual void showSize(const QString& /*text*/) {}
    virtual void setGauge(int /*files*/) {} // 0 .. number of files
    virtual void warning(const QString& /*text*/) {}
    // The run went through: the panel reads its folder again and keeps its cursor.
    virtual void finished() {}
};

// The checksum window's run without the window: for each selected file of the panel, in
// display order, the checksum file of the chosen type is written next to it. Files that are
// read-only, gone or written by another program are reported and skipped; a failed read or
// write is reported and ends the run.
class ChecksumRun {
public:
    // files: names of the selected files in folder, in the panel's order.
    ChecksumRun(QString folder, QStringList files, ChecksumRunView& view,
                platform::HeldElsewhere heldElsewhere = {});

    // A type number of the window (0 MD5 .. 8 SHA-512/256); MD5 at the start.
    void setType(int type) { type_ = type; }
    int type() const { return type_; }
    // The two pieces around the size in the size text (from the language table).
    void setSizePieces(QString before, QString after);
    // Size text of a file: piece, size with the locale's digit grouping (empty for 0, -1 when
    // the file cannot be read), piece.
    QString sizeText(const QString& path) const;
    int fileCount() const { return static_cast<int>(files_.size()); }

    void start();
    void cancel() { stop_ = true; }
    bool stopped() const { return stop_; }

private:
    QString folder_;
    QStringList files_;
    ChecksumRunView& view_;
    platform::HeldElsewhere heldElsewhere_;
    int type_ = 0;
    bool stop_ = false;
    QString sizeBefore_ = QStringLiteral(" File méret ");
    QString sizeAfter_ = QStringLiteral(" bájt ");
};

} // namespace checksum
