#include "encryption/encryptionrun.h"

#include "encryption/encryptionprompts.h"
#include "encryption/fileencryption.h"
#include "platform/job.h"
#include "platform/path.h"

#include <QSet>
#include <sys/stat.h>

namespace encryption {

namespace {

// Overwrites a text's characters before it is released.
void wipe(QString& text) {
    text.fill(QChar(u'\0'));
    text.clear();
}

std::int64_t sizeOf(const QString& path) {
    struct stat st {};
    return ::stat(platform::Path::fromString(path).c_str(), &st) == 0 && S_ISREG(st.st_mode)
               ? std::int64_t(st.st_size)
               : 0;
}

} // namespace

QString EncryptionSummary::report(const QString& done, bool english) const {
    QString text = done;
    if (!failures.isEmpty()) {
        text += QStringLiteral("\r\r") + failures.join(QLatin1Char('\r'));
    }
    if (!uncheckedSkipped.isEmpty()) {
        text += QStringLiteral("\r\r") + EncryptionPrompts::uncheckedSkipped(english) +
                QLatin1Char('\r') + uncheckedSkipped.join(QLatin1Char('\r'));
    }
    if (!notFullyProtected.isEmpty()) {
        text += QStringLiteral("\r\r") + EncryptionPrompts::notFullyProtected(english) +
                QLatin1Char('\r') + notFullyProtected.join(QLatin1Char('\r'));
    }
    return text;
}

std::unique_ptr<platform::Job> EncryptionRun::job(std::shared_ptr<EncryptionRun> run,
                                                  std::shared_ptr<platform::RunView> view,
                                                  std::shared_ptr<EncryptionSummary> summary) {
    const QStringList paths = run->request_.paths;
    return std::make_unique<platform::Job>(
        platform::JobKind::Encrypt, paths, QString(),
        [run = std::move(run), view = std::move(view),
         summary = std::move(summary)](const platform::StopToken& stop) {
            *summary = run->run(stop);
            platform::OperationResult result;
            result.cancelled = summary->stopped;
            result.aborted = !summary->wentThrough();
            return result;
        });
}

EncryptionRun::EncryptionRun(Request request, platform::RunView& view)
    : request_(std::move(request)), view_(view) {}

EncryptionRun::~EncryptionRun() {
    wipe(request_.password);
    wipe(request_.repeated);
}

EncryptionRun::Confirmation EncryptionRun::confirm() {
    const bool english = request_.english;
    if (request_.password.isEmpty()) {
        return Confirmation::Refused;
    }
    if (!request_.decrypting && request_.repeated != request_.password) {
        view_.ask(EncryptionPrompts::passwordsDiffer(english), platform::MessageIcon::Warning,
                  platform::Ok);
        return Confirmation::Refused;
    }
    confirmed_ =
        view_.ask(EncryptionPrompts::confirmation(int(request_.paths.size()), english),
                  platform::MessageIcon::Warning, platform::Ok | platform::Cancel) == platform::Ok;
    return confirmed_ ? Confirmation::Go : Confirmation::Cancelled;
}

EncryptionSummary EncryptionRun::run(const platform::StopToken& stop) {
    EncryptionSummary summary;
    const bool english = request_.english;
    const bool decrypting = request_.decrypting;
    const QStringList& paths = request_.paths;
    if (!confirmed_) {
        summary.refused = true;
        return summary;
    }
    QString keyText = FileEncryption::keyTextFor(request_.password);
    const std::unique_ptr<FileEncryption> encryption =
        FileEncryption::standard(keyText, request_.verifierIterations);
    wipe(keyText);
    wipe(request_.password);
    wipe(request_.repeated);
    encryption->setStopToken(stop);

    QSet<QString> allowedUnchecked;
    bool skipUnchecked = false;
    if (decrypting) {
        // One question before any work, for every file the password cannot be checked on.
        QStringList unchecked;
        for (const QString& path : paths) {
            if (FileEncryption::passwordCheckOf(path) == FileEncryption::CheckState::Absent) {
                unchecked.append(path);
            }
        }
        if (!unchecked.isEmpty()) {
            switch (view_.ask(EncryptionPrompts::uncheckedQuestion(unchecked, english),
                              platform::MessageIcon::Warning,
                              platform::Yes | platform::No | platform::Cancel)) {
            case platform::Yes:
                allowedUnchecked = QSet<QString>(unchecked.begin(), unchecked.end());
                break;
            case platform::No:
                skipUnchecked = true;
                break;
            default:
                summary.stopped = true;
                return summary;
            }
        }
    }

    std::int64_t total = 0;
    for (const QString& path : paths) {
        total += sizeOf(path);
    }
    std::int64_t runBytes = 0;
    view_.setGauge(0, total);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (stop.stopRequested()) {
            summary.stopped = true;
            break;
        }
        const QString& path = paths[i];
        const std::int64_t size = sizeOf(path);
        std::int64_t fileBytes = 0;
        view_.selectEntry(int(i));
        view_.showName(path);
        view_.setBar(0, size);
        const auto progress = [&](std::int64_t bytes) {
            fileBytes += bytes;
            runBytes += bytes;
            view_.setBar(fileBytes, size);
            view_.setGauge(runBytes, total);
        };
        const FileEncryption::Result result =
            decrypting
                ? encryption->DecryptFileInPlace(path, progress, allowedUnchecked.contains(path))
                : encryption->EncryptFileInPlace(path, progress);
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
            failure = FileEncryption::failureCaption(path, result.reason, decrypting);
            summary.failures.append(failure);
            break;
        }
        view_.entryDone(int(i), failure);
    }
    return summary;
}

} // namespace encryption
