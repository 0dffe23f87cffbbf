/*
 * Gathers a run's progress in one State and writes it to the window's controls on the
 * application's thread. update changes the state under the mutex and queues a show only if none is
 * waiting; show copies the state and fills the controls. Calls that must wait go through onWindow,
 * which shows the gathered values first. The object has to be held by a shared_ptr, because update
 * calls shared_from_this.
 */
#include "platform/ui/runwindowview.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QProgressBar>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace platform {

namespace {

// A bar counts in ints: larger figures are scaled down together.
void showBar(QProgressBar* bar, std::int64_t value, std::int64_t maximum) {
    // A negative value is the initial state, a figure not reported yet, and leaves the bar as it
    // is.
    if (bar == nullptr || value < 0) {
        return;
    }
    // For a maximum of 5,000,000,000 the division gives 2 and scale is 3: the bar runs to
    // 1,666,666,666, and a value of 2,500,000,000 stands at 833,333,333.
    const std::int64_t scale = 1 + std::max<std::int64_t>(maximum, 0) / INT_MAX;
    // At least 1, since a range of 0 to 0 would turn the bar into a busy indicator.
    const int top = int(std::max<std::int64_t>(1, maximum / scale));
    bar->setRange(0, top);
    bar->setValue(int(std::clamp<std::int64_t>(value / scale, 0, top)));
}

} // namespace

RunWindowView::RunWindowView(QWidget& window, Dialogs& dialogs, Controls controls,
                             std::shared_ptr<OperationUi> conflicts)
    : window_(&window), dialogs_(dialogs), controls_(std::move(controls)),
      conflicts_(std::move(conflicts)) {}

template <typename Change> void RunWindowView::update(Change change) {
    bool post = false;
    {
        const QMutexLocker lock(&mutex_);
        change(state_);
        post = !posted_;
        posted_ = true;
    }
    if (post) {
        // Queued to the application object, which does not go away with the window; the captured
        // self keeps this view alive until the call has run.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = shared_from_this()] {
                if (self->window_) {
                    self->show();
                } else {
                    const QMutexLocker lock(&self->mutex_);
                    self->posted_ = false;
                }
            },
            Qt::QueuedConnection);
    }
}

void RunWindowView::show() {
    State s;
    {
        const QMutexLocker lock(&mutex_);
        s = state_;
        // Cleared under the same lock as the copy, so a change that comes later queues a new show
        // and is not lost.
        state_.entryChanged = false;
        state_.nameChanged = false;
        posted_ = false;
    }
    if (s.entryChanged) {
        if (controls_.list != nullptr && s.entry < controls_.list->count()) {
            controls_.list->setCurrentRow(s.entry);
        }
        if (controls_.status != nullptr && !controls_.working.isEmpty()) {
            controls_.status->setText(controls_.working);
        }
    }
    if (s.nameChanged && controls_.name != nullptr) {
        controls_.name->setText(s.name);
    }
    showBar(controls_.bar, s.bar.value, s.bar.maximum);
    showBar(controls_.gauge, s.gauge.value, s.gauge.maximum);
}

bool RunWindowView::onWindow(const std::function<void()>& call) {
    bool shown = false;
    const auto run = [this, &call, &shown] {
        if (window_) {
            // Brings the controls up to date before call, which may show a dialog or mark an
            // entry.
            show();
            call();
            shown = true;
        }
    };
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        run();
    } else {
        QMetaObject::invokeMethod(QCoreApplication::instance(), run, Qt::BlockingQueuedConnection);
    }
    return shown;
}

void RunWindowView::selectEntry(int index) {
    update([index](State& s) {
        s.entry = index;
        s.entryChanged = true;
    });
}

void RunWindowView::showName(const QString& name) {
    update([&name](State& s) {
        s.name = name;
        s.nameChanged = true;
    });
}

void RunWindowView::setBar(std::int64_t value, std::int64_t maximum) {
    update([=](State& s) { s.bar = {value, maximum}; });
}

void RunWindowView::setGauge(std::int64_t value, std::int64_t maximum) {
    update([=](State& s) { s.gauge = {value, maximum}; });
}

void RunWindowView::entryDone(int index, const QString& failure) {
    if (controls_.done) {
        onWindow([&] { controls_.done(index, failure); });
    }
}

void RunWindowView::entryRemoved(int index) {
    if (controls_.removed) {
        onWindow([&] { controls_.removed(index); });
    }
}

Button RunWindowView::ask(const QString& text, MessageIcon icon, Buttons buttons) {
    Button answer = NoButton;
    // With the window gone, the base class gives the answer.
    if (!onWindow([&] { answer = dialogs_.message(text, icon, buttons); })) {
        return RunView::ask(text, icon, buttons);
    }
    return answer;
}

ConflictAnswer RunWindowView::askConflict(const Conflict& conflict) {
    if (!conflicts_ || !window_) {
        return {ConflictAction::Cancel, true};
    }
    return conflicts_->askConflict(conflict);
}

} // namespace platform
