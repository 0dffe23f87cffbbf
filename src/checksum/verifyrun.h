#pragma once
// Checking a checksum file: every file it names is read and its digest compared, and each
// comes out OK, FAILED (another digest), missing or unreadable, with a summary at the end. The
// files are read by up to four threads at once (a file of its own each, so that many small
// files go as fast as one large one), and reported in the order of the list. It runs on the
// calling thread, in the program on a job's worker; tandrel-bench verify runs the same.
#include "checksum/checksumlist.h"
#include "platform/stoptoken.h"
#include "platform/texts.h"

#include <QString>
#include <cstdint>

namespace checksum {

struct VerifyOutcome {
    enum class Status { Ok, Failed, Missing, Unreadable };
    int index = 0;
    QString name; // as the list names it
    Status status = Status::Ok;
    QString reason; // why it could not be read
};

struct VerifySummary {
    int files = 0; // the lines that name a file
    int ok = 0;
    int failed = 0;
    int missing = 0;
    int unreadable = 0;
    int notUnderstood = 0;
    bool stopped = false;
    // The list could not be read at all: why (then nothing was checked).
    QString listError;

    // Every file checked and found as listed.
    bool allGood() const { return listError.isEmpty() && !stopped && files > 0 && ok == files; }
};

class VerifyView {
public:
    virtual ~VerifyView() = default;
    // The list is read: this many files follow.
    virtual void started(int /*files*/) {}
    // One file, in the order of the list.
    virtual void checked(const VerifyOutcome& /*outcome*/) {}
    // Bytes read so far of all files.
    virtual void progress(std::int64_t /*bytes*/) {}
};

class VerifyRun {
public:
    // A checksum file larger than this is not read.
    static constexpr qint64 ListLimit = 256 * 1024 * 1024;

    VerifyRun(QString listPath, VerifyView& view, platform::Texts texts);

    VerifySummary run(const platform::StopToken& stop);

    // "name: OK", "name: FAILED", "name: missing", "name: unreadable (reason)".
    static QString line(const VerifyOutcome& outcome, const platform::Texts& texts);
    // "3 files: 2 OK, 1 FAILED, 0 missing", with the unreadable, the lines not understood and
    // a stop where there are any.
    static QString summaryText(const VerifySummary& summary, const platform::Texts& texts);

private:
    QString listPath_;
    VerifyView& view_;
    platform::Texts texts_;
};

} // namespace checksum
