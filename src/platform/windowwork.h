#pragma once
// Work that a window hands to a pool thread, its result brought back to the window's thread.
// A window closed and destroyed while the work still runs never hears of it: the result is
// dropped, and nothing of the window is touched. (A continuation with the window as its
// context, QFuture::then(window, ...), asserts when the window goes first.)
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>
#include <utility>

namespace platform {

// Runs work on pool, then done(result) on owner's thread, unless owner is gone by then. work
// must own what it uses (copies, shared pointers): it may end after owner.
template <typename Work, typename Done>
void runForWindow(QObject& owner, QThreadPool& pool, Work work, Done done) {
    using Result = std::invoke_result_t<Work>;
    // A child of owner: destroyed with it, which cuts the result's way back.
    auto* watcher = new QFutureWatcher<Result>(&owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         done(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run(&pool, std::move(work)));
}

} // namespace platform
