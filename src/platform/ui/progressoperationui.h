#pragma once
// The OperationUi of the program: a progress window that appears when an operation takes
// longer than 400 ms (current item, bytes, speed, Cancel), the conflict, merge and
// permanent-delete questions, refusals, and the list of failures at the end.
//
// Create it on the GUI thread. The engine may call it from any thread: from a worker the
// questions reach the GUI thread through a blocking queued call (so the GUI thread must not
// wait for that worker), and progress is handed over without waiting. On the GUI thread
// itself, progress lets pending events run so the window stays live.
#include "platform/texts.h"
#include "platform/operationui.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>

class QLabel;
class QProgressBar;
class QWidget;

namespace platform {

class ProgressOperationUi : public QObject, public OperationUi {
    Q_OBJECT
public:
    static constexpr int ShowDelayMs = 400;

    explicit ProgressOperationUi(QWidget* parent = nullptr);
    ~ProgressOperationUi() override;

    void started(OperationKind kind) override;
    void progress(const OperationProgress& progress) override;
    bool cancelRequested() override { return cancel_.load(std::memory_order_relaxed); }
    ConflictAnswer askConflict(const Conflict& conflict) override;
    MergeAnswer askMerge(const Conflict& conflict) override;
    PermanentDeleteAnswer askPermanentDelete(const QString& path, const QString& reason) override;
    void showMessage(const QString& text) override;
    void showFailures(const std::vector<OperationFailure>& failures) override;
    void finished() override;
    bool english() const override { return texts_.english(); }
    // The language of the windows and the engine's texts; English unless set.
    void setEnglish(bool english) { texts_ = Texts(english); }

    // The windows behind hold still until the operation ends (the user asked for operations
    // that do not run in the background).
    void setHoldsWindows(bool hold) { holdsWindows_ = hold; }

    // The progress window; null before the first operation started. For tests.
    QDialog* progressWindow() const { return window_; }

private:
    bool onGuiThread() const;
    // The window the operation belongs to has closed: nothing is shown or asked any more
    // (questions are answered with Cancel).
    bool windowGone() const { return hadParent_ && parent_.isNull(); }
    void startOnGui(OperationKind kind, bool modal);
    void finishOnGui();
    void refresh();
    QWidget* questionParent() const;
    // Runs a question. Meanwhile the progress window does not appear over it; its delay goes
    // on once the question is answered.
    template <typename F> auto asking(F question);

    ConflictAnswer conflictDialog(const Conflict& conflict);
    MergeAnswer mergeDialog(const Conflict& conflict);
    PermanentDeleteAnswer permanentDeleteDialog(const QString& path, const QString& reason);
    void messageDialog(const QString& text);
    void failuresDialog(const std::vector<OperationFailure>& failures);

    QPointer<QWidget> parent_;
    bool hadParent_ = false;
    QPointer<QDialog> window_;
    QLabel* title_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* bytes_ = nullptr;
    QLabel* speed_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QTimer showTimer_;
    QTimer refreshTimer_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{false};
    int questionsOpen_ = 0;
    bool holdsWindows_ = false;
    OperationKind kind_ = OperationKind::Copy;
    Texts texts_ = Texts::current();

    // Handed from the engine's thread to the window.
    QMutex mutex_;
    OperationProgress shared_;

    QElapsedTimer speedClock_;
    std::uint64_t speedBytes_ = 0;
    double bytesPerSecond_ = 0;
};

} // namespace platform
