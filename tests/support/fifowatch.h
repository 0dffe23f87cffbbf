#pragma once
// Watches FIFOs while it lives: whoever opens one of them for reading is let go at once (a
// writer opens it and closes, so the reader sees its end) and noted. So a test of "a FIFO in
// place of a file is never opened" fails instead of hanging.
#include <QByteArray>
#include <QByteArrayList>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

class FifoWatch {
public:
    explicit FifoWatch(QByteArrayList fifos) : fifos_(std::move(fifos)) {
        thread_ = std::thread([this] {
            while (!stop_) {
                for (const QByteArray& fifo : fifos_) {
                    // Succeeds only while a reader has the FIFO open or waits in open().
                    const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0) {
                        opened_ = true;
                        ::close(fd);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    explicit FifoWatch(const QByteArray& fifo) : FifoWatch(QByteArrayList{fifo}) {}
    ~FifoWatch() {
        stop_ = true;
        thread_.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    // Whether anything opened one of the FIFOs so far.
    bool opened() const { return opened_; }

private:
    QByteArrayList fifos_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> opened_{false};
    std::thread thread_;
};
