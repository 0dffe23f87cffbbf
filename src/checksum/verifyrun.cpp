/*
 * Checks the files of a list on several reader threads while the calling thread reports them in
 * order. Readers draw indexes from a shared counter, compute digests and store each outcome in its
 * own slot of results; the calling thread waits for slot after slot, counts it and passes it to
 * the view. The view is therefore called on the thread of run alone. One atomic flag, set by a
 * stop request from either side, ends readers and reporting, and all threads are joined before run
 * returns, as they use its local variables.
 */
#include "checksum/verifyrun.h"

#include "checksum/checksumfile.h"
#include "platform/ownfile.h"
#include "platform/path.h"
#include "platform/systemerror.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace checksum {

namespace {

constexpr unsigned MaxReaders = 4;

using Status = VerifyOutcome::Status;

// One file of the list, checked.
VerifyOutcome check(const platform::Path& path, const ChecksumEntry& entry,
                    const std::function<bool(std::int64_t)>& keepGoing, bool* stopped) {
    VerifyOutcome outcome;
    try {
        const std::optional<std::vector<std::uint8_t>> digest =
            ChecksumFile::digestOf(path.toString(), entry.type, keepGoing);
        // No digest and no exception means that keepGoing returned false; the outcome is then
        // unfinished and must not be counted.
        if (!digest) {
            *stopped = true;
            return outcome;
        }
        // A comparison byte for byte, so entry.digest has to be in the form toHex writes, letter
        // case included.
        outcome.status = QByteArray::fromStdString(crypto::toHex(*digest)) == entry.digest
                             ? Status::Ok
                             : Status::Failed;
    } catch (const ChecksumError& error) {
        // "Cannot read X" + CR + the system's reason: the reason is what the line shows.
        outcome.status = error.error() == ENOENT || error.error() == ENOTDIR ? Status::Missing
                                                                             : Status::Unreadable;
        outcome.reason = error.text().section(QLatin1Char('\r'), 1);
    }
    return outcome;
}

} // namespace

VerifyRun::VerifyRun(QString listPath, VerifyView& view, platform::Texts texts)
    : listPath_(std::move(listPath)), view_(view), texts_(texts) {}

VerifySummary VerifyRun::run(const platform::StopToken& stop) {
    VerifySummary summary;
    const platform::Path listPath = platform::Path::fromString(listPath_);
    const platform::OwnFile::Result read = platform::OwnFile::read(listPath, ListLimit);
    if (!read.ok()) {
        // A failed read without an errno value is shown as EINVAL, so that listError is not left
        // without a cause.
        summary.listError = platform::systemErrorText(read.error != 0 ? read.error : EINVAL);
        // Reported even though nothing follows, so that a view waiting for the count gets one.
        view_.started(0);
        return summary;
    }
    const ChecksumList list = ChecksumList::parse(read.bytes, listPath.fileName());
    summary.files = int(list.entries.size());
    summary.notUnderstood = list.notUnderstood;
    view_.started(summary.files);
    const platform::Path folder = listPath.parent();

    // The readers take the next file each; the results are handed on in the list's order.
    std::mutex mutex;
    std::condition_variable ready;
    // Sized once, before the threads start, and not resized after: each reader fills the slots of
    // the indexes it drew.
    std::vector<std::optional<VerifyOutcome>> results(list.entries.size());
    std::atomic<std::size_t> next{0};
    std::atomic<std::int64_t> bytes{0};
    std::atomic<bool> stopped{false};
    // Called from all readers with the bytes just read. The first to see a stop request sets the
    // flag, and the others give up at their next call.
    const auto keepGoing = [&](std::int64_t n) {
        bytes += n;
        if (stop.stopRequested()) {
            stopped = true;
        }
        return !stopped.load();
    };
    const auto reader = [&] {
        // next++ gives each index to one reader. It runs past the end, by one for each reader that
        // finishes, so it is compared with >= and >, not ==.
        for (std::size_t i = next++; i < list.entries.size() && !stopped; i = next++) {
            const ChecksumEntry& entry = list.entries[i];
            // A relative name is taken from the folder of the list, not from the working
            // directory: "b/c" in /a/sums is /a/b/c.
            const platform::Path path = entry.name.startsWith('/')
                                            ? platform::Path::fromBytes(entry.name)
                                            : folder.child(entry.name);
            bool halted = false;
            VerifyOutcome outcome = check(path, entry, keepGoing, &halted);
            if (halted) {
                stopped = true;
            }
            outcome.index = int(i);
            // For display only; the path above is made from the raw bytes, so a name that is not
            // valid UTF-8 is still looked up as listed.
            outcome.name = QString::fromUtf8(entry.name);
            const std::lock_guard lock(mutex);
            results[i] = std::move(outcome);
            ready.notify_all();
        }
        // A reader that leaves wakes the reporting thread, which may be waiting for a slot that a
        // stop has left empty.
        const std::lock_guard lock(mutex);
        ready.notify_all();
    };
    // hardware_concurrency may return 0, hence the 1. With 8 cores and 2 entries count is 2: one
    // thread in readers, and last. An empty list still starts last, which ends at once.
    const unsigned count = unsigned(
        std::min<std::size_t>({MaxReaders, std::max(1u, std::thread::hardware_concurrency()),
                               std::max<std::size_t>(1, list.entries.size())}));
    std::vector<std::thread> readers;
    for (unsigned i = 1; i < count; ++i) {
        readers.emplace_back(reader);
    }
    std::thread last(reader);

    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        if (stop.stopRequested()) {
            stopped = true; // the files read ahead are not reported
            break;
        }
        std::optional<VerifyOutcome> outcome;
        {
            std::unique_lock lock(mutex);
            // Waits in steps of 100 ms, so that progress moves on during a long file. The loop
            // below ends when the slot is filled, or when the run is stopped and this index was
            // already handed out, as its result may then never come.
            ready.wait_for(lock, std::chrono::milliseconds(100), [&] {
                return results[i].has_value() || (stopped && next >= list.entries.size());
            });
            while (!results[i] && !(stopped && next > i)) {
                view_.progress(bytes);
                ready.wait_for(lock, std::chrono::milliseconds(100));
            }
            outcome = std::move(results[i]);
        }
        // After a stop even a finished outcome is dropped, so the counts cover just what the view
        // was told.
        if (!outcome || stopped) {
            break;
        }
        switch (outcome->status) {
        case Status::Ok:
            ++summary.ok;
            break;
        case Status::Failed:
            ++summary.failed;
            break;
        case Status::Missing:
            ++summary.missing;
            break;
        case Status::Unreadable:
            ++summary.unreadable;
            break;
        }
        view_.checked(*outcome);
        view_.progress(bytes);
    }
    // A stop asked for after the last report counts too, and setting the flag here lets readers
    // still at work end before the joins.
    stopped = stopped || stop.stopRequested();
    for (std::thread& t : readers) {
        t.join();
    }
    last.join();
    summary.stopped = stopped;
    return summary;
}

QString VerifyRun::line(const VerifyOutcome& outcome, const platform::Texts& texts) {
    switch (outcome.status) {
    case Status::Ok:
        return texts.text("%1: OK").arg(outcome.name);
    case Status::Failed:
        return texts.text("%1: FAILED").arg(outcome.name);
    case Status::Missing:
        return texts.text("%1: missing").arg(outcome.name);
    case Status::Unreadable:
        // Both values go in with one call: with two, a name containing "%2" would take the place
        // of the reason.
        return texts.text("%1: unreadable (%2)").arg(outcome.name, texts.translate(outcome.reason));
    }
    return QString();
}

QString VerifyRun::summaryText(const VerifySummary& summary, const platform::Texts& texts) {
    // Looked at before files, which is 0 in this case too and would give the wrong message.
    if (!summary.listError.isEmpty()) {
        return texts.text("The checksum file cannot be read: %1")
            .arg(texts.translate(summary.listError));
    }
    if (summary.files == 0) {
        return texts.text("No checksum lines in this file.");
    }
    // After a stop the counts add up to less than files, which is the length of the list: 10
    // files, 3 OK, 0 FAILED, 0 missing (stopped).
    QString text = texts.text("%1 files: %2 OK, %3 FAILED, %4 missing")
                       .arg(summary.files)
                       .arg(summary.ok)
                       .arg(summary.failed)
                       .arg(summary.missing);
    if (summary.unreadable > 0) {
        text += texts.text(", %1 unreadable").arg(summary.unreadable);
    }
    if (summary.notUnderstood > 0) {
        text += texts.text(", %1 lines not understood").arg(summary.notUnderstood);
    }
    if (summary.stopped) {
        text += texts.text(" (stopped)");
    }
    return text;
}

} // namespace checksum
