#pragma once
// The window that checks a checksum file: one line per file as it is checked (OK, FAILED,
// missing or unreadable, the bad ones marked), the files done, and the summary at the end. The
// check runs as a job on a worker from the moment the window opens; Stop or Esc stops it, and
// once it is over Esc or Close closes the window.
#include "checksum/verifyrun.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace platform {
class Job;
class JobList;
} // namespace platform

class VerifyForm : public QDialog {
    Q_OBJECT
public:
    VerifyForm(const QString& listPath, platform::JobList& jobs, QWidget* parent = nullptr);
    ~VerifyForm() override;

    QListWidget* lines() const { return lines_; }
    QLabel* summary() const { return summary_; }
    QProgressBar* gauge() const { return gauge_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* closeButton() const { return close_; }
    bool running() const { return !job_.isNull(); }
    // The result once the run is over.
    const checksum::VerifySummary& result() const { return result_; }

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    class View;

    void start();
    // On the window's thread: what the run reported meanwhile.
    void takeReports();
    void runEnded();

    QString listPath_;
    platform::JobList& jobs_;
    platform::Texts texts_;
    std::shared_ptr<View> view_;
    QPointer<platform::Job> job_;
    checksum::VerifySummary result_;
    bool started_ = false;

    QLabel* list_ = nullptr;
    QListWidget* lines_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* close_ = nullptr;
};
