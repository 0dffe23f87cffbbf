#include "console/vxsthread.h"

#include "console/undecodedoutput.h"
#include "platform/processrunner.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
#include <limits>
#include <mutex>
#include <vector>

namespace console {

using Clock = std::chrono::steady_clock;

// What the worker and the owner's thread share. The worker alone touches process once started.
struct TVxSThread::Shared {
    platform::ShellProcess process;
    std::atomic<bool> stopRequested{false};
    std::atomic<qint64> chunks{0};
    std::atomic<qint64> bytes{0};

    std::mutex mutex; // guards what follows
    // Decoded text waiting for the owner, each with the characters dropped right before it.
    struct Text {
        QString text;
        qint64 skipped = 0;
    };
    std::deque<Text> pending;
    qsizetype pendingSize = 0;
    qint64 skipped = 0;         // dropped after the last of pending: they come before the next text
    bool deliveryAsked = false; // a call of the owner's deliver() is on its way
    bool done = false;
    int status = 0;

    // Worker, after reads. Output that at least keep characters follow goes: whole pieces of
    // what was read, never decoded but counted, so the counts of what was dropped stay exact;
    // and the text waiting for the owner only beyond keep characters of its own, or, once the
    // output has ended, when newer output was dropped after it (the owner would clear it at
    // once). Then decodes what the owner takes next: everything once the output has ended or
    // while all of it is kept (decoding then overlaps with the command's writing), else its
    // next batch, once it has taken the last.
    void settle(UndecodedOutput& read, const Options& options, bool ended, TVxSThread* owner) {
        const qint64 droppedRead = read.dropFront(options.keepChars);
        qsizetype wanted = 0;
        bool allKept = false;
        {
            const std::lock_guard lock(mutex);
            skipped += droppedRead;
            trim(options.keepChars, ended);
            allKept = bytes.load(std::memory_order_relaxed) <= options.keepChars;
            wanted = ended || allKept  ? std::numeric_limits<qsizetype>::max()
                     : pending.empty() ? options.batchChars
                                       : 0;
        }
        std::vector<QString> decoded;
        for (qsizetype made = 0; made < wanted && read.hasText();) {
            const std::size_t before = decoded.size();
            read.takeFront(&decoded);
            for (std::size_t i = before; i < decoded.size(); ++i) {
                made += decoded[i].size();
            }
        }
        if (decoded.empty()) {
            return;
        }
        const std::lock_guard lock(mutex);
        for (QString& text : decoded) {
            pendingSize += text.size();
            pending.push_back(Text{std::move(text), std::exchange(skipped, 0)});
        }
        trim(options.keepChars, ended);
        // Text that nothing will drop goes to the owner now rather than at its next tick: it
        // takes it while the command still writes, and the memory of one batch serves the
        // next. One call at a time, so the owner's thread is never flooded with them.
        if (allKept && !ended && !deliveryAsked) {
            deliveryAsked = true;
            QMetaObject::invokeMethod(
                owner, [owner] { owner->deliver(); }, Qt::QueuedConnection);
        }
    }

    // Under the lock: drops waiting text from the front beyond keep characters, and all of it
    // before a gap once the output has ended.
    void trim(qsizetype keep, bool ended) {
        while (!pending.empty() && (pendingSize > keep || (ended && skipped > 0))) {
            Text& front = pending.front();
            const qint64 excess = pendingSize > keep ? pendingSize - keep : front.text.size();
            if (front.text.size() <= excess) {
                pendingSize -= front.text.size();
                const qint64 gone = front.skipped + front.text.size();
                pending.pop_front();
                (pending.empty() ? skipped : pending.front().skipped) += gone;
            } else {
                front.text.remove(0, qsizetype(excess));
                pendingSize -= qsizetype(excess);
                front.skipped += excess;
            }
        }
    }
};

// The worker: reads until the output ends and the shell has ended; on a stop request ends the
// group, giving it graceMs before SIGKILL. Output that processes outside the group keep open
// is not waited for after a stop.
void TVxSThread::work(Options options, Shared* sharedPointer, TVxSThread* owner) {
    Shared& shared = *sharedPointer;
    platform::ShellProcess& process = shared.process;
    // Reads go straight into the pieces of what was read: no copy on the way, and few wakeups
    // with the runner's large pipe.
    UndecodedOutput read;
    bool stopping = false;
    bool killed = false;
    Clock::time_point killAt;
    Clock::time_point giveUpAt;

    auto readAvailable = [&] {
        // A bounded number of reads per turn keeps a stop request from waiting on a flood.
        for (int turn = 0; turn < 64 && process.outputOpen(); ++turn) {
            char* space = read.space();
            const qsizetype n = process.readOutput(space, read.room());
            if (n < 0) {
                break;
            }
            if (n == 0) {
                read.end();
                shared.settle(read, options, true, owner);
                return;
            }
            shared.chunks.fetch_add(1, std::memory_order_relaxed);
            shared.bytes.fetch_add(n, std::memory_order_relaxed);
            read.added(n);
            // After every read: the pieces read then go at once, so that a few buffers serve
            // them all.
            shared.settle(read, options, false, owner);
        }
    };

    while (process.outputOpen() || !process.shellEnded()) {
        const platform::ShellProcess::Events events = process.wait(stopping ? 10 : -1);
        if (events.output) {
            readAvailable();
        }
        if (!stopping && shared.stopRequested.load()) {
            stopping = true;
            process.signalGroup(SIGTERM);
            killAt = Clock::now() + std::chrono::milliseconds(options.graceMs);
        }
        if (!stopping) {
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (!killed && now >= killAt) {
            process.signalGroup(SIGKILL);
            killed = true;
            giveUpAt = now + std::chrono::milliseconds(100);
        }
        const bool groupGone = process.shellEnded() && !process.groupAlive();
        if (process.outputOpen() && (groupGone || (killed && now >= giveUpAt))) {
            readAvailable();
            if (process.outputOpen()) {
                read.end();
                shared.settle(read, options, true, owner);
                process.closeOutput();
            }
        }
    }
    const int status = process.reap();
    {
        const std::lock_guard lock(shared.mutex);
        shared.status = status;
        shared.done = true;
    }
    // The rest goes to the owner now, not at its next tick: a short command's whole output
    // would otherwise wait for the batch interval. The owner outlives this thread (its
    // destructor joins it), and a call queued for an owner being destroyed is dropped.
    QMetaObject::invokeMethod(
        owner, [owner] { owner->deliver(); }, Qt::QueuedConnection);
}

TVxSThread::TVxSThread(QObject* parent) : TVxSThread(Options{}, parent) {}

TVxSThread::TVxSThread(Options options, QObject* parent)
    : QObject(parent), options_(options), shared_(std::make_unique<Shared>()) {
    timer_.setInterval(options_.batchMs);
    connect(&timer_, &QTimer::timeout, this, &TVxSThread::deliver);
}

TVxSThread::~TVxSThread() {
    if (worker_.joinable()) {
        shared_->stopRequested = true;
        shared_->process.wake();
        worker_.join();
    }
}

int TVxSThread::start(const QString& command, const QString& folder) {
    if (running_ || worker_.joinable()) {
        return EBUSY;
    }
    if (const int error = shared_->process.start(command, folder)) {
        return error;
    }
    pid_ = shared_->process.pid();
    running_ = true;
    worker_ = std::thread(work, options_, shared_.get(), this);
    timer_.start();
    return 0;
}

void TVxSThread::stop() {
    if (worker_.joinable()) {
        shared_->stopRequested = true;
        shared_->process.wake();
    }
}

qint64 TVxSThread::chunks() const {
    return shared_->chunks.load(std::memory_order_relaxed);
}

qint64 TVxSThread::bytes() const {
    return shared_->bytes.load(std::memory_order_relaxed);
}

void TVxSThread::deliver() {
    if (!running_) {
        return; // the tick and the worker's last call both came after the end
    }
    // The pieces are handed over as the worker made them: joining them would copy megabytes
    // on this thread for nothing.
    std::vector<Shared::Text> pieces;
    qint64 skipped = 0;
    bool ended = false;
    int status = 0;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->deliveryAsked = false;
        qsizetype taken = 0;
        // Once the command has ended nothing more comes: the rest goes in one batch.
        const qsizetype batch = shared_->done ? shared_->pendingSize : options_.batchChars;
        while (!shared_->pending.empty() && taken < batch) {
            taken += shared_->pending.front().text.size();
            shared_->pendingSize -= shared_->pending.front().text.size();
            pieces.push_back(std::move(shared_->pending.front()));
            shared_->pending.pop_front();
        }
        if (shared_->pending.empty()) {
            skipped = std::exchange(shared_->skipped, 0);
        }
        ended = shared_->done && shared_->pending.empty();
        status = shared_->status;
    }
    if (ended) {
        timer_.stop();
        worker_.join();
    }
    for (const Shared::Text& piece : pieces) {
        Q_EMIT output(piece.text, piece.skipped);
    }
    if (skipped > 0) {
        Q_EMIT output(QString(), skipped);
    }
    if (ended) {
        running_ = false;
        Q_EMIT finished(status);
    }
}

} // namespace console
