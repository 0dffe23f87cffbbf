#pragma once
// Waiting for a panel's reads, which end on the event loop.
#include "panels/panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

// Runs the event loop until the panel has no read under way (reads that a finished read's
// next step starts are waited for too). False after timeoutMs.
inline bool waitForRead(const Panel& panel, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::processEvents();
    while (panel.isReading()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    return true;
}

// Runs the event loop until condition holds; false after timeoutMs.
template <typename Condition> bool waitUntil(Condition condition, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}
