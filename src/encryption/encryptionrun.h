#pragma once
// The Encrypt and Decrypt runs of every window that offers them, without the window: the
// password checks and the confirmation first (confirm), then the listed files in order (run),
// each transformed in place or left unchanged, until the list ends or a stop. The files'
// attributes, owner, ACLs and mode are kept, files another program writes are refused, and
// decrypting checks the password on every file that carries a check and asks about the files
// without one. It talks to the user only through its view. confirm touches no file, so a window
// calls it on its own thread; run goes on a job's worker.
#include "platform/runview.h"
#include "platform/stoptoken.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {
class Job;
}

namespace encryption {

struct EncryptionSummary {
    QStringList failures;          // failure captions, in list order
    QStringList notFullyProtected; // encrypted, but partly readable in the format
    QStringList uncheckedSkipped;  // decrypting: no password check, and the user said skip
    bool refused = false;          // no file was looked at: no password, or the two differ
    bool stopped = false;          // a stop or Cancel ended the run early
    int transformed = 0;

    bool wentThrough() const { return failures.isEmpty() && !stopped && !refused; }
    // The box that ends the run: done, then what failed, what was skipped and what the
    // format cannot fully protect.
    QString report(const QString& done, bool english) const;
};

class EncryptionRun {
public:
    struct Request {
        QStringList paths;
        bool decrypting = false;
        QString password;
        // Encrypting: the password typed a second time. A typing mistake in a new password
        // would lock the files away for good, so two different ones refuse the run.
        QString repeated;
        bool english = true;
        // The work factor of the password checks written (lower only in tests).
        int verifierIterations = 0;
    };

    EncryptionRun(Request request, platform::RunView& view);
    ~EncryptionRun();
    EncryptionRun(const EncryptionRun&) = delete;
    EncryptionRun& operator=(const EncryptionRun&) = delete;

    enum class Confirmation { Go, Refused, Cancelled };
    // The checks and the question before any file is touched: no password, or two different
    // ones (refused with a message), or Cancel in the confirmation.
    Confirmation confirm();
    // The files, once confirm said yes; otherwise nothing (refused).
    EncryptionSummary run(const platform::StopToken& stop);
    // run as a job of the program's job list; the summary is filled in before the job ends,
    // and the view is kept while it lasts.
    static std::unique_ptr<platform::Job> job(std::shared_ptr<EncryptionRun> run,
                                              std::shared_ptr<platform::RunView> view,
                                              std::shared_ptr<EncryptionSummary> summary);

private:
    Request request_;
    platform::RunView& view_;
    bool confirmed_ = false;
};

} // namespace encryption
