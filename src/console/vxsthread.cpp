#include "console/vxsthread.h"

#include "console/outputdecoder.h"
#include "platform/processrunner.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <deque>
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
    std::deque<QString> pending;
    qsizetype pendingSize = 0;
    qint64 skipped = 0;
    bool done = false;
    int status = 0;

    // Worker: queues text for the owner, dropping the oldest beyond keep characters.
    void push(QString text, qsizetype keep) {
        if (text.isEmpty()) {
            return;
        }
        const std::lock_guard lock(mutex);
        pendingSize += text.size();
        pending.push_back(std::move(text));
        while (pendingSize > keep) {
            QString& front = pending.front();
            const qsizetype excess = pendingSize - keep;
            if (front.size() <= excess) {
                pendingSize -= front.size();
                skipped += front.size();
                pending.pop_front();
            } else {
                front.remove(0, excess);
                pendingSize -= excess;
                skipped += excess;
            }
        }
    }
};

// The worker: reads and decodes until the output ends and the shell has ended; on a stop
// request ends the group, giving it graceMs before SIGKILL. Output that processes outside the
// group keep open is not waited for after a stop.
void TVxSThread::work(Options options, Shared* sharedPointer, TVxSThread* owner) {
    Shared& shared = *sharedPointer;
    platform::ShellProcess& process = shared.process;
    OutputDecoder decoder;
    // Reads of 32 KiB keep each decoded piece below the size the allocator maps pages for, so
    // that handing pieces over and freeing them costs no system calls.
    std::vector<char> buffer(32 * 1024);
    bool stopping = false;
    bool killed = false;
    Clock::time_point killAt;
    Clock::time_point giveUpAt;

    auto readAvailable = [&] {
        // A bounded number of reads per turn keeps a stop request from waiting on a flood.
        for (int turn = 0; turn < 64 && process.outputOpen(); ++turn) {
            const qsizetype n = process.readOutput(buffer.data(), qsizetype(buffer.size()));
            if (n < 0) {
                return;
            }
            if (n == 0) {
                shared.push(decoder.finish(), options.keepChars);
                return;
            }
            shared.chunks.fetch_add(1, std::memory_order_relaxed);
            shared.bytes.fetch_add(n, std::memory_order_relaxed);
            shared.push(decoder.decode(QByteArrayView(buffer.data(), n)), options.keepChars);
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
                shared.push(decoder.finish(), options.keepChars);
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
    std::vector<QString> pieces;
    qint64 skipped = 0;
    bool ended = false;
    int status = 0;
    {
        const std::lock_guard lock(shared_->mutex);
        skipped = std::exchange(shared_->skipped, 0);
        qsizetype taken = 0;
        // Once the command has ended nothing more comes: the rest goes in one batch.
        const qsizetype batch = shared_->done ? shared_->pendingSize : options_.batchChars;
        while (!shared_->pending.empty() && taken < batch) {
            taken += shared_->pending.front().size();
            shared_->pendingSize -= shared_->pending.front().size();
            pieces.push_back(std::move(shared_->pending.front()));
            shared_->pending.pop_front();
        }
        ended = shared_->done && shared_->pending.empty();
        status = shared_->status;
    }
    if (ended) {
        timer_.stop();
        worker_.join();
    }
    if (pieces.empty() && skipped > 0) {
        Q_EMIT output(QString(), skipped);
    }
    for (const QString& piece : pieces) {
        Q_EMIT output(piece, std::exchange(skipped, 0));
    }
    if (ended) {
        running_ = false;
        Q_EMIT finished(status);
    }
}

} // namespace console
