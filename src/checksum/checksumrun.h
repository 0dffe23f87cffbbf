#pragma once
#include "platform/stoptoken.h"
#include "platform/writecheck.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace checksum {

// What a checksum run shows. The run calls these on its own thread; the checksum window hands
// them on to its controls on the main thread.
class ChecksumRunView {
public:
    virtual ~ChecksumRunView() = default;
    virtual void showName(const QString& /*path*/) {}
    virtual void showSize(const QString& /*text*/) {}
    virtual void setGauge(int /*files*/) {} // 0 .. number of files
    // Bytes of the current file read so far, between blocks.
    virtual void progress(std::int64_t /*bytes*/) {}
    // A skipped file or a failure; the run goes on only once the user has seen it.
    virtual void warning(const QString& /*text*/) {}
    // The run went through: the panel reads its folder again and keeps its cursor.
    virtual void finished() {}
};

// The checksum window's run without the window: for each selected file of the panel, in
// display order, the checksum file of the chosen type is written next to it. Files that
// cannot be read, are not regular files, are gone or are written by another program are
// reported and skipped (read-only files are summed: a checksum only reads); a failed read or
// write is reported and ends the run. It runs on the calling thread, in the program on a
// job's worker; cancel() may be called from any thread.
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
    // it is not a regular file or cannot be read), piece. Never opens anything but a regular
    // file.
    QString sizeText(const QString& path) const;
    int fileCount() const { return static_cast<int>(files_.size()); }
    const QStringList& files() const { return files_; }
    // The folder with a trailing "/".
    const QString& folder() const { return folder_; }

    // Whether a file can be summed: a regular file that opens for reading and that no other
    // program holds open for writing (heldElsewhere may be empty). Never blocks on a FIFO.
    static platform::WriteCheck checkReadable(const QString& path,
                                              const platform::HeldElsewhere& heldElsewhere);

    // Returns true when the run went through (also when stopped), false after a failure that
    // ended it.
    bool start();
    void cancel() { stop_.requestStop(); }
    // Shares the stop request of the job the run works in.
    void setStopToken(platform::StopToken token) { stop_ = std::move(token); }
    bool stopped() const { return stop_.stopRequested(); }
    const platform::StopToken& stopToken() const { return stop_; }

private:
    QString folder_;
    QStringList files_;
    ChecksumRunView& view_;
    platform::HeldElsewhere heldElsewhere_;
    int type_ = 0;
    platform::StopToken stop_;
    QString sizeBefore_ = QStringLiteral(" File méret ");
    QString sizeAfter_ = QStringLiteral(" bájt ");
};

} // namespace checksum
