#pragma once
// The RunView of the windows: what a run shows lands in the window's controls, and what it
// asks is asked over the window. Progress is handed over without waiting: the latest values
// are kept and the window takes them in one queued call, however many came meanwhile, so a
// run of many small items does not flood the window's queue. Questions, conflicts and the end
// of each entry wait for the window. Once the window is gone nothing is shown and questions
// answer Cancel.
#include "platform/runview.h"

#include <QMutex>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;
class QWidget;

namespace platform {

class RunWindowView : public RunView, public std::enable_shared_from_this<RunWindowView> {
public:
    // The window's controls; any of them may be missing.
    struct Controls {
        QListWidget* list = nullptr; // the entry at hand becomes its current row
        QLabel* name = nullptr;
        QLabel* status = nullptr; // shows working when an entry starts, if that is set
        QString working;
        QProgressBar* bar = nullptr;
        QProgressBar* gauge = nullptr;
        // On the window's thread.
        std::function<void(int index, const QString& failure)> done;
        std::function<void(int index)> removed;
    };

    // conflicts: the program's conflict question (ProgressOperationUi), or nothing to cancel.
    RunWindowView(QWidget& window, Dialogs& dialogs, Controls controls,
                  std::shared_ptr<OperationUi> conflicts);

    void selectEntry(int index) override;
    void showName(const QString& name) override;
    void setBar(std::int64_t value, std::int64_t maximum) override;
    void setGauge(std::int64_t value, std::int64_t maximum) override;
    void entryDone(int index, const QString& failure) override;
    void entryRemoved(int index) override;
    Button ask(const QString& text, MessageIcon icon, Buttons buttons) override;
    ConflictAnswer askConflict(const Conflict& conflict) override;

private:
    struct Bar {
        std::int64_t value = -1;
        std::int64_t maximum = 0;
    };
    struct State {
        int entry = -1;
        bool entryChanged = false;
        QString name;
        bool nameChanged = false;
        Bar bar;
        Bar gauge;
    };

    template <typename Change> void update(Change change);
    // On the window's thread.
    void show();
    // Runs call on the window's thread and waits for it; false when the window is gone.
    bool onWindow(const std::function<void()>& call);

    QPointer<QWidget> window_;
    Dialogs& dialogs_;
    Controls controls_;
    std::shared_ptr<OperationUi> conflicts_;
    QMutex mutex_;
    State state_;
    bool posted_ = false;
};

} // namespace platform
