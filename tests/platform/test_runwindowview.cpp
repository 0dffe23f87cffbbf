// The windows' view of a run: progress from a worker lands in the controls in order, questions
// are asked on the window's thread, and a window that is gone is neither shown nor asked.
#include "platform/ui/runwindowview.h"

#include "support/scripteddialogs.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// Waits by running events, not by blocking, because the view's calls and questions need the
// window's thread to be handled. The async policy guarantees that f really runs on another thread.
template <typename F> auto onWorker(F f) {
    auto done = std::async(std::launch::async, f);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        20000));
    return done.get();
}

// A minimal window with the controls a run writes to, and a record of its callbacks. The widget is
// declared first because the controls take it as parent in their initialisers; it also deletes
// them.
struct Window {
    QWidget widget;
    QListWidget* list = new QListWidget(&widget);
    QLabel* name = new QLabel(&widget);
    QLabel* status = new QLabel(&widget);
    QProgressBar* bar = new QProgressBar(&widget);
    QProgressBar* gauge = new QProgressBar(&widget);
    std::vector<int> removed;
    QStringList done;

    // Three entries make indices 0 to 2 valid. The callbacks capture this Window, so the view must
    // not call them once it is destroyed.
    std::shared_ptr<RunWindowView> view(Dialogs& dialogs) {
        list->addItems({"a", "b", "c"});
        RunWindowView::Controls controls;
        controls.list = list;
        controls.name = name;
        controls.status = status;
        controls.working = QStringLiteral("Working ...");
        controls.bar = bar;
        controls.gauge = gauge;
        controls.removed = [this](int index) { removed.push_back(index); };
        controls.done = [this](int index, const QString& failure) {
            // What was shown before the entry ended is on screen when the window hears of it.
            done << QStringLiteral("%1 %2 %3").arg(index).arg(name->text(), failure);
        };
        return std::make_shared<RunWindowView>(widget, dialogs, std::move(controls), nullptr);
    }
};

TEST(RunWindowViewTest, ProgressAndQuestionsReachTheWindowFromAWorker) {
    Window window;
    ScriptedDialogs dialogs;
    dialogs.messageAnswers = {Yes};
    auto view = window.view(dialogs);
    const Button answer = onWorker([&] {
        EXPECT_NE(QThread::currentThread(), window.widget.thread());
        // A burst of 1001 updates, of which the last one, 1000 of 1000, has to be what the bar
        // ends up showing.
        for (int i = 0; i <= 1000; ++i) {
            view->setBar(i, 1000);
        }
        // Larger than an int: scaled down together.
        view->setGauge(std::int64_t(3) << 40, std::int64_t(4) << 40);
        view->selectEntry(2);
        // Comes before entryDone, whose callback reads the label: the record "2 /c it failed"
        // proves the order was kept.
        view->showName(QStringLiteral("/c"));
        view->entryDone(2, QStringLiteral("it failed"));
        view->entryRemoved(1);
        return view->ask(QStringLiteral("Go on?"), MessageIcon::Question, Yes | No);
    });
    EXPECT_EQ(answer, Yes);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Go on?")});
    EXPECT_EQ(window.done, QStringList{QStringLiteral("2 /c it failed")});
    EXPECT_EQ(window.removed, std::vector<int>{1});
    // The callbacks are checked right after the worker ends, while the controls get a moment more
    // for updates still on their way.
    QTest::qWait(10);
    EXPECT_EQ(window.bar->value(), window.bar->maximum());
    // 3 of 4 is 0.75 whatever range the gauge uses; the tolerance allows for rounding when scaling
    // to int.
    EXPECT_NEAR(double(window.gauge->value()) / window.gauge->maximum(), 0.75, 1e-6);
    EXPECT_EQ(window.list->currentRow(), 2);
    EXPECT_EQ(window.status->text(), QStringLiteral("Working ..."));
}

TEST(RunWindowViewTest, AWindowThatIsGoneIsNeitherShownNorAsked) {
    ScriptedDialogs dialogs;
    auto window = std::make_unique<Window>();
    auto view = window->view(dialogs);
    // The view outlives the window through its own shared pointer, as it would when a worker still
    // holds it.
    window.reset();
    // With no window left, each question answers Cancel by itself and no callback may run, since
    // both would touch the destroyed Window.
    const Button answer = onWorker([&] {
        view->setBar(5, 10);
        view->entryDone(0, QString());
        view->entryRemoved(0);
        EXPECT_EQ(view->askConflict({}).action, ConflictAction::Cancel);
        return view->ask(QStringLiteral("Go on?"), MessageIcon::Question, Ok | Cancel);
    });
    QTest::qWait(10);
    EXPECT_EQ(answer, Cancel);
    // Even the scripted dialogs must not have been reached: Cancel came from the view, not from a
    // script.
    EXPECT_TRUE(dialogs.calls.empty());
}

} // namespace
