#pragma once
// The checksum window ("Cf"): writes a checksum file of the chosen type next to each
// selected file of the active panel. Start runs the files as a job on a worker thread; the
// window shows its progress and Cancel stops it between two blocks of a file.
#include "platform/job.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class LanguageTable;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace platform {
class Dialogs;
class JobList;
} // namespace platform

namespace checksum {
class ChecksumRun;
} // namespace checksum

class TCheckSumForm : public QDialog {
    Q_OBJECT
public:
    // files: the names of the selected files of folder in panel order; not empty. The run is
    // kept in jobs while it lasts.
    TCheckSumForm(const QString& folder, const QStringList& files, const LanguageTable& language,
                  platform::Dialogs& dialogs, platform::JobList& jobs, QWidget* parent = nullptr);
    ~TCheckSumForm() override;

    QGroupBox* typeGroup() const { return typeGroup_; }
    // The type buttons in window order; the index is the type number.
    QRadioButton* typeButton(int type) const;
    QPushButton* startButton() const { return startButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QLabel* nameLabel() const { return nameLabel_; }
    QLabel* sizeLabel() const { return sizeLabel_; }
    QProgressBar* gauge() const { return gauge_; }
    int type() const;
    bool running() const { return !job_.isNull(); }
    // The run's job while it lasts (it may outlive the window after a close).
    platform::Job* job() const { return job_.data(); }

    void StartClick();
    void CancelClick();

Q_SIGNALS:
    // Checksum files were written: the panel should read its folder again.
    void panelRefreshRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    class RunView;
    struct Shared;

    void buildWidgets();
    void applyTexts(const QString& firstPath);
    void runEnded(bool wentThrough);
    QString text(int line, const QString& builtIn) const;

    platform::Dialogs& dialogs_;
    const LanguageTable& language_;
    platform::JobList& jobs_;
    // The run and what it shows, shared with the job's worker.
    std::shared_ptr<Shared> shared_;
    QPointer<platform::Job> job_;

    QGroupBox* typeGroup_ = nullptr;
    QButtonGroup* types_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QProgressBar* gauge_ = nullptr;
};
