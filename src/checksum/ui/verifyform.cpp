/*
 * Shows a checksum run in a dialog and keeps the worker thread apart from the widgets. The first
 * showEvent calls start, which hands the job a shared View. The run reports into View under a
 * mutex, and View queues at most one pending takeReports call, which drains it into the list and
 * the gauge. When the job finishes, runEnded drains it once more, shows the summary and lets the
 * dialog be closed. Until then reject only asks the job to stop.
 */
#include "checksum/ui/verifyform.h"

#include "platform/job.h"
#include "platform/joblist.h"

#include <QBrush>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

// What the run reports, kept for the window: the window takes everything that came meanwhile
// in one queued call, so a list of many small files does not flood its queue.
class VerifyForm::View : public checksum::VerifyView {
public:
    explicit View(VerifyForm* window) : window_(window) {}

    void started(int files) override {
        const QMutexLocker lock(&mutex_);
        total_ = files;
        // Called before the lock is released, since posted_ is guarded by the same mutex as the
        // data it announces.
        post();
    }
    void checked(const checksum::VerifyOutcome& outcome) override {
        const QMutexLocker lock(&mutex_);
        outcomes_.push_back(outcome);
        post();
    }

    struct Taken {
        // -1 means the run has not told its count yet; 0 is a real count, of a list without
        // entries.
        int total = -1;
        std::vector<checksum::VerifyOutcome> outcomes;
    };
    Taken take() {
        const QMutexLocker lock(&mutex_);
        // Cleared under the same lock that empties the outcomes: a report that comes after this
        // posts a new call, so none is left lying.
        posted_ = false;
        // total_ stays as it is and is handed over at every take; takeReports uses it only while
        // the gauge has no range.
        Taken taken{total_, std::move(outcomes_)};
        outcomes_.clear();
        return taken;
    }

private:
    // With the mutex held.
    void post() {
        // A call already queued will take this report too: 500 files checked before the window
        // gets its turn cost one call.
        if (posted_) {
            return;
        }
        posted_ = true;
        // The window is looked at on its own thread only: it may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window = window_] {
                if (window) {
                    window->takeReports();
                }
            },
            Qt::QueuedConnection);
    }

    QPointer<VerifyForm> window_;
    QMutex mutex_;
    int total_ = -1;
    std::vector<checksum::VerifyOutcome> outcomes_;
    bool posted_ = false;
};

VerifyForm::VerifyForm(const QString& listPath, platform::JobList& jobs, QWidget* parent)
    : QDialog(parent), listPath_(listPath), jobs_(jobs), texts_(platform::Texts::current()),
      view_(std::make_shared<View>(this)), list_(new QLabel(this)), lines_(new QListWidget(this)),
      gauge_(new QProgressBar(this)), summary_(new QLabel(this)), stop_(new QPushButton(this)),
      close_(new QPushButton(this)) {
    setWindowTitle(texts_.text("Verify checksums"));
    // Plain text, so that a path with something like <b> in it is shown as it is written.
    list_->setTextFormat(Qt::PlainText);
    list_->setText(listPath);
    list_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setText(texts_.text("Checking..."));
    lines_->setUniformItemSizes(true);
    // A range of 0 to 0 makes Qt show a busy bar; takeReports and runEnded read maximum() == 0 as
    // "count not known yet".
    gauge_->setRange(0, 0);
    stop_->setText(texts_.text("Stop"));
    close_->setText(texts_.text("Close"));
    close_->setEnabled(false);
    connect(stop_, &QPushButton::clicked, this, &VerifyForm::reject);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(stop_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(lines_, 1);
    layout->addWidget(gauge_);
    layout->addWidget(summary_);
    layout->addLayout(buttons);
    resize(640, 420);
}

VerifyForm::~VerifyForm() {
    // Only asks and does not wait: the job holds its own reference to View, so it can go on
    // reporting after the window is gone.
    if (job_) {
        job_->requestStop();
    }
}

void VerifyForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog hidden and shown again gets another show event; the run must start once only.
    if (!started_) {
        started_ = true;
        start();
    }
}

void VerifyForm::start() {
    // The job captures copies and shared pointers, not the window, so nothing it uses on the
    // worker dies with the dialog.
    const std::shared_ptr<View> view = view_;
    auto summary = std::make_shared<checksum::VerifySummary>();
    auto job = std::make_unique<platform::Job>(
        platform::JobKind::Checksum, QStringList{listPath_}, QString(),
        [view, summary, path = listPath_, texts = texts_](const platform::StopToken& stop) {
            *summary = checksum::VerifyRun(path, *view, texts).run(stop);
            platform::OperationResult result;
            // Set for any result short of complete: 3 of 4 files OK is aborted but not cancelled,
            // while a stopped run is both.
            result.aborted = !summary->allGood();
            result.cancelled = summary->stopped;
            return result;
        });
    // Connected before the job starts, so that a very short run cannot finish unheard. With the
    // window as context the connection ends with it.
    connect(job.get(), &platform::Job::finished, this, [this, summary] {
        result_ = *summary;
        runEnded();
    });
    job_ = jobs_.start(std::move(job));
}

void VerifyForm::takeReports() {
    View::Taken taken = view_->take();
    if (taken.total >= 0 && gauge_->maximum() == 0) {
        // At least 1, since a maximum of 0 would keep the bar busy: an empty list gives the range
        // 0 to 1.
        gauge_->setRange(0, std::max(1, taken.total));
        gauge_->setValue(0);
    }
    for (const checksum::VerifyOutcome& outcome : taken.outcomes) {
        // Given the list widget as parent, the item adds itself at the end and belongs to it.
        auto* item = new QListWidgetItem(checksum::VerifyRun::line(outcome, texts_), lines_);
        if (outcome.status == checksum::VerifyOutcome::Status::Failed) {
            item->setForeground(QBrush(QColor(0xd0, 0x20, 0x20)));
        } else if (outcome.status != checksum::VerifyOutcome::Status::Ok) {
            item->setForeground(QBrush(QColor(0xc0, 0x80, 0x00)));
        }
    }
    if (!taken.outcomes.empty()) {
        // Outcomes come in the list's order, so the last one is the furthest: index 4 means 5
        // files done.
        gauge_->setValue(taken.outcomes.back().index + 1);
        lines_->scrollToBottom();
    }
}

void VerifyForm::runEnded() {
    // The queued call may still be waiting; taking the rest here puts every line in before the
    // summary. That call then finds nothing to add.
    takeReports();
    const QString summary = checksum::VerifyRun::summaryText(result_, texts_);
    summary_->setText(summary);
    // The title says it too: it stands in the task bar while the window is behind others.
    setWindowTitle(texts_.text("Verify checksums") + QStringLiteral(" – ") + summary);
    stop_->setEnabled(false);
    close_->setEnabled(true);
    close_->setDefault(true);
    close_->setFocus();
    // Still busy here means that no count ever came; any fixed range ends the animation.
    if (gauge_->maximum() == 0) {
        gauge_->setRange(0, 1);
    }
}

void VerifyForm::reject() {
    // Esc (and Stop) stops a run under way; once it is over, Esc closes.
    if (job_ && job_->isRunning()) {
        job_->requestStop();
        stop_->setEnabled(false);
        return;
    }
    QDialog::reject();
}
