#include "platform/threadpools.h"

#include <QThread>

#include <algorithm>

namespace platform {

void ThreadPools::reserveGlobalForPainting() {
    QThreadPool::globalInstance()->setMaxThreadCount(2);
}

QThreadPool& ThreadPools::work() {
    // Outlives every window: a task that is still running when its window closes finishes on
    // its own and delivers nothing.
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool; // never deleted: tasks may still run at exit
        threads->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return threads;
    }();
    return *pool;
}

} // namespace platform
