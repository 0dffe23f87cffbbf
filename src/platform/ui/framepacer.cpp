#include "platform/ui/framepacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// One frame of the screen the window is on; 60 Hz where the screen does not tell.
int frameMs(const QWidget* window) {
    const QScreen* screen = window->screen();
    const qreal hz = screen != nullptr ? screen->refreshRate() : 0;
    return hz >= 30 && hz <= 500 ? int(std::floor(1000.0 / hz)) : 16;
}

} // namespace

FramePacer::FramePacer(QObject* parent) : QObject(parent) {
    clock_.start();
}

int FramePacer::delayFor(qint64 now, qint64 lastPaint, int intervalMs) {
    if (lastPaint < 0 || now - lastPaint >= intervalMs) {
        return 0;
    }
    return int(lastPaint + intervalMs - now);
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::UpdateRequest) {
        return false;
    }
    auto* window = qobject_cast<QWidget*>(watched);
    if (window == nullptr || !window->isWindow()) {
        return false;
    }
    const qint64 now = clock_.elapsed();
    auto found = windows_.find(watched);
    if (found == windows_.end()) {
        found = windows_.insert(watched, Window{});
        connect(watched, &QObject::destroyed, this,
                [this](QObject* gone) { windows_.remove(gone); });
    }
    Window& state = found.value();
    if (state.held) {
        return true; // the request already waiting paints this too
    }
    if (const int delay = delayFor(now, state.lastPaint, frameMs(window)); delay > 0) {
        state.held = true;
        QTimer::singleShot(delay, window, [this, window] {
            windows_[window].held = false;
            QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest),
                                        Qt::LowEventPriority);
        });
        return true;
    }
    state.lastPaint = now;
    return false;
}

} // namespace platform
