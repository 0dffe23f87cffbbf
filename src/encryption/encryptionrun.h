#pragma once
// An Encrypt or Decrypt run of the encryption window without the window: the listed files in
// order, each one transformed in place or left unchanged, until the list ends or a stop.
// It runs on the calling thread; in the program that is a job's worker.
#include "encryption/fileencryption.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace encryption {

// What a run shows. The run calls these on its own thread.
class EncryptionRunView {
public:
    enum class UncheckedAnswer { Decrypt, Skip, Cancel };

    virtual ~EncryptionRunView() = default;
    virtual void fileStarted(int /*index*/, const QString& /*path*/) {}
    // Bytes of the piece just transformed.
    virtual void progress(std::int64_t /*bytes*/) {}
    // A file is done; failure is its caption ("path reason"), empty when it went through.
    // The run goes on once this returns, so a stop asked for here holds before the next file.
    virtual void fileFinished(int /*index*/, const QString& /*path*/, const QString& /*failure*/) {}
    // Decrypting: these files carry no password check. Decrypt them anyway, skip them, or
    // end the run before any file.
    virtual UncheckedAnswer askUnchecked(const QStringList& /*paths*/) {
        return UncheckedAnswer::Cancel;
    }
};

struct EncryptionSummary {
    QStringList failures;          // failure captions, in list order
    QStringList notFullyProtected; // encrypted, but partly readable in the format
    QStringList uncheckedSkipped;  // decrypting: no password check, and the user said skip
    bool stopped = false;          // a stop or Cancel ended the run early
    int transformed = 0;

    bool wentThrough() const { return failures.isEmpty() && !stopped; }
};

class EncryptionRun {
public:
    // encryption holds the key and the run's stop token.
    EncryptionRun(QStringList paths, bool decrypting, FileEncryption& encryption,
                  EncryptionRunView& view);

    EncryptionSummary run(const platform::StopToken& stop);

private:
    QStringList paths_;
    bool decrypting_;
    FileEncryption& encryption_;
    EncryptionRunView& view_;
};

} // namespace encryption
