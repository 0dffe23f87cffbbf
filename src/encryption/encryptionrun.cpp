#include "encryption/encryptionrun.h"

#include <QSet>

namespace encryption {

EncryptionRun::EncryptionRun(QStringList paths, bool decrypting, FileEncryption& encryption,
                             EncryptionRunView& view)
    : paths_(std::move(paths)), decrypting_(decrypting), encryption_(encryption), view_(view) {}

EncryptionSummary EncryptionRun::run(const platform::StopToken& stop) {
    EncryptionSummary summary;
    QSet<QString> allowedUnchecked;
    bool skipUnchecked = false;
    if (decrypting_) {
        // One question before any work, for every file the password cannot be checked on.
        QStringList unchecked;
        for (const QString& path : paths_) {
            if (FileEncryption::passwordCheckOf(path) == FileEncryption::CheckState::Absent) {
                unchecked.append(path);
            }
        }
        if (!unchecked.isEmpty()) {
            switch (view_.askUnchecked(unchecked)) {
            case EncryptionRunView::UncheckedAnswer::Decrypt:
                allowedUnchecked = QSet<QString>(unchecked.begin(), unchecked.end());
                break;
            case EncryptionRunView::UncheckedAnswer::Skip:
                skipUnchecked = true;
                break;
            case EncryptionRunView::UncheckedAnswer::Cancel:
                summary.stopped = true;
                return summary;
            }
        }
    }
    const auto progress = [this](std::int64_t bytes) { view_.progress(bytes); };
    for (qsizetype i = 0; i < paths_.size(); ++i) {
        if (stop.stopRequested()) {
            summary.stopped = true;
            break;
        }
        const QString& path = paths_[i];
        view_.fileStarted(int(i), path);
        const FileEncryption::Result result =
            decrypting_
                ? encryption_.DecryptFileInPlace(path, progress, allowedUnchecked.contains(path))
                : encryption_.EncryptFileInPlace(path, progress);
        QString failure;
        switch (result.outcome) {
        case FileEncryption::Outcome::Done:
            ++summary.transformed;
            if (result.notFullyProtected) {
                summary.notFullyProtected.append(path);
            }
            break;
        case FileEncryption::Outcome::Stopped:
            summary.stopped = true;
            break;
        case FileEncryption::Outcome::Unchecked:
            if (skipUnchecked) {
                summary.uncheckedSkipped.append(path);
                break;
            }
            [[fallthrough]];
        case FileEncryption::Outcome::Failed:
        case FileEncryption::Outcome::WrongPassword:
            failure = FileEncryption::failureCaption(path, result.reason, decrypting_);
            summary.failures.append(failure);
            break;
        }
        view_.fileFinished(int(i), path, failure);
    }
    return summary;
}

} // namespace encryption
