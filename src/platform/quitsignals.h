#pragma once
// Turns SIGTERM and SIGHUP (a session ending, `kill`) into a signal on the main thread, so the
// program can write its configuration and end normally. The handler only writes the signal's
// number into a pipe; everything else happens in the event loop.
#include "platform/uniquefd.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>
#include <signal.h>

namespace platform {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    // Puts back the handlers that were there before.
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

Q_SIGNALS:
    void received(int signalNumber);

private:
    UniqueFd readEnd_;
    UniqueFd writeEnd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previousTerm_ {};
    struct sigaction previousHangUp_ {};
};

} // namespace platform
