#pragma once
// The synchronise window: two folders compared all the way down, every difference listed with
// what the run will do about it, the actions changed line by line, then the run through the
// file operation engine. The comparison and the run are jobs: the window stays live, Stop ends
// either (a comparison held up by a drive that does not answer is given up at once), and
// before anything starts each folder's drive is asked, with a deadline, whether it answers.
#include "compare/foldercomparison.h"
#include "compare/syncplan.h"
#include "platform/job.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeView;

namespace platform {
class DeadlineCall;
class Dialogs;
class JobList;
class ProgressOperationUi;
} // namespace platform

namespace compare {
class SyncListModel;
}

class SyncForm : public QDialog {
    Q_OBJECT
public:
    // left, right: the folders to start with (a panel's folder, or empty).
    SyncForm(const QString& left, const QString& right, platform::Dialogs& dialogs,
             platform::JobList& jobs, QWidget* parent = nullptr);
    ~SyncForm() override;

    QLineEdit* leftEdit() const { return leftEdit_; }
    QLineEdit* rightEdit() const { return rightEdit_; }
    QComboBox* modeBox() const { return mode_; }
    QComboBox* filterBox() const { return filter_; }
    QCheckBox* contentBox() const { return byContent_; }
    QCheckBox* toleranceBox() const { return tolerance_; }
    QCheckBox* deleteBox() const { return deleteOnTarget_; }
    QTreeView* list() const { return list_; }
    QPushButton* compareButton() const { return compareButton_; }
    QPushButton* synchroniseButton() const { return synchroniseButton_; }
    QPushButton* stopButton() const { return stopButton_; }
    QLabel* summaryLabel() const { return summary_; }
    compare::SyncListModel& model() const { return *model_; }
    QAction* actionFor(compare::Action action) const;

    bool comparing() const { return comparing_; }
    bool running() const { return !run_.isNull(); }
    bool busy() const { return comparing_ || running(); }
    // The run while it lasts (it may outlive the window after a close).
    platform::Job* runJob() const { return run_.data(); }

    // Compares the folders of the two boxes.
    void compareFolders();
    // Asks with the preview, then runs the plan.
    void synchronise();
    // Stops the comparison or the run.
    void stop();
    // The selected lines (or the cursor's) get the action, where it fits them.
    void applyAction(compare::Action action);

Q_SIGNALS:
    // Files were copied or deleted: the panels read their folders again.
    void foldersChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildWidgets();
    void buildActions();
    compare::PlanOptions planOptions() const;
    compare::CompareRules rules() const;
    // Asks the drive of path with a deadline; then runs next, unless it does not answer.
    void whenAnswering(const platform::Path& path, std::function<void()> next);
    void startComparison(const platform::Path& left, const platform::Path& right);
    void comparisonEnded(unsigned generation, std::shared_ptr<compare::Comparison> result);
    void runEnded(const QString& report, bool failed);
    void showProgress();
    void updateButtons();

    platform::Dialogs& dialogs_;
    platform::JobList& jobs_;
    std::shared_ptr<platform::ProgressOperationUi> questions_;
    compare::SyncListModel* model_ = nullptr;
    platform::DeadlineCall* probe_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    std::shared_ptr<compare::ComparisonProgress> progress_;
    QPointer<platform::Job> comparison_;
    QPointer<platform::Job> run_;
    bool comparing_ = false;
    bool shownOnce_ = false;
    // Counts comparisons, so that one given up does not land later.
    unsigned generation_ = 0;

    QLineEdit* leftEdit_ = nullptr;
    QLineEdit* rightEdit_ = nullptr;
    QComboBox* mode_ = nullptr;
    QCheckBox* byContent_ = nullptr;
    QCheckBox* tolerance_ = nullptr;
    QCheckBox* deleteOnTarget_ = nullptr;
    QComboBox* filter_ = nullptr;
    QTreeView* list_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* name_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    QPushButton* compareButton_ = nullptr;
    QPushButton* synchroniseButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    std::vector<std::pair<compare::Action, QAction*>> actions_;
};
