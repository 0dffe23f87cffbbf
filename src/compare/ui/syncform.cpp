/*
 * Lets the user compare two folders, change what is planned for the differences and carry the plan
 * out. A comparison probes both folders in turn, then runs as a job whose result becomes the plan
 * in model_; a synchronisation runs a copy of that plan as another job and compares again when it
 * ends. generation_ ties callbacks to the comparison they were started for: starting or stopping
 * one raises it, so late answers find another number and return.
 */
#include "compare/ui/syncform.h"

#include "compare/synclistmodel.h"
#include "compare/syncrun.h"
#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/formats.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/systemerror.h"
#include "platform/texts.h"
#include "platform/ui/commandbutton.h"
#include "platform/ui/progressoperationui.h"
#include "platform/ui/runwindowview.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// How often the window looks at how far a comparison has come.
constexpr int ProgressMs = 100;

} // namespace

// buildWidgets must come before buildActions, which fills the list and the tools row made there.
// Setting the folder boxes starts nothing, as a comparison is tied to returnPressed and not to a
// change of text.
SyncForm::SyncForm(const QString& left, const QString& right, platform::Dialogs& dialogs,
                   platform::JobList& jobs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), jobs_(jobs),
      questions_(std::make_shared<platform::ProgressOperationUi>(this)),
      model_(new compare::SyncListModel(platform::Texts::current(), this)),
      probe_(new platform::DeadlineCall(this)), progressTimer_(new QTimer(this)) {
    questions_->setEnglish(platform::Texts::current().english());
    setWindowTitle(platform::Texts::current().text("Synchronise folders"));
    buildWidgets();
    buildActions();
    leftEdit_->setText(left);
    rightEdit_->setText(right);
    progressTimer_->setInterval(ProgressMs);
    connect(progressTimer_, &QTimer::timeout, this, &SyncForm::showProgress);
    connect(model_, &compare::SyncListModel::planChanged, this, [this] {
        summary_->setText(model_->summary());
        updateButtons();
    });
    updateButtons();
    resize(1100, 660);
}

// stop still reaches the labels and buttons here, as Qt deletes the child widgets only in the base
// class's destructor, after this body.
SyncForm::~SyncForm() {
    // A comparison or run still going ends on its own.
    stop();
}

// Connects the signals of the boxes only after they are filled, so that filling them does not set
// off the handlers: addItems on an empty QComboBox already moves its index from -1 to 0.
void SyncForm::buildWidgets() {
    const platform::Texts texts = platform::Texts::current();
    leftEdit_ = new QLineEdit(this);
    leftEdit_->setObjectName(QStringLiteral("leftFolder"));
    rightEdit_ = new QLineEdit(this);
    rightEdit_->setObjectName(QStringLiteral("rightFolder"));
    auto* folders = new QGridLayout;
    auto* leftLabel = new QLabel(texts.text("&Left:"), this);
    leftLabel->setBuddy(leftEdit_);
    auto* rightLabel = new QLabel(texts.text("&Right:"), this);
    rightLabel->setBuddy(rightEdit_);
    folders->addWidget(leftLabel, 0, 0);
    folders->addWidget(leftEdit_, 0, 1);
    folders->addWidget(rightLabel, 1, 0);
    folders->addWidget(rightEdit_, 1, 1);

    mode_ = new QComboBox(this);
    // planOptions casts the index to compare::SyncMode and updateButtons takes 0 for both ways, so
    // the items must keep the order of that enum.
    mode_->addItems(
        {texts.text("Both ways"), texts.text("Left to right"), texts.text("Right to left")});
    auto* modeLabel = new QLabel(texts.text("&Mode:"), this);
    modeLabel->setBuddy(mode_);
    byContent_ = new QCheckBox(texts.text("Compare c&ontents"), this);
    tolerance_ = new QCheckBox(texts.text("Dates &2 seconds apart are one (FAT)"), this);
    deleteOnTarget_ = new QCheckBox(texts.text("&Delete what is only on the target"), this);
    compareButton_ = platform::commandButton(*this, "compareButton", texts.text("&Compare"));
    auto* options = new QHBoxLayout;
    options->addWidget(modeLabel);
    options->addWidget(mode_);
    options->addWidget(byContent_);
    options->addWidget(tolerance_);
    options->addWidget(deleteOnTarget_);
    options->addStretch(1);
    options->addWidget(compareButton_);

    filter_ = new QComboBox(this);
    // The index is cast to compare::SyncListModel::Filter below, so the items must keep the order
    // of that enum too.
    filter_->addItems({texts.text("Differences"), texts.text("Everything"),
                       texts.text("Only on the left"), texts.text("Only on the right"),
                       texts.text("What will be done")});
    auto* filterLabel = new QLabel(texts.text("S&how:"), this);
    filterLabel->setBuddy(filter_);
    auto* tools = new QHBoxLayout;
    tools->addWidget(filterLabel);
    tools->addWidget(filter_);
    tools->addStretch(1);
    tools->setObjectName(QStringLiteral("actionButtons"));

    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("differences"));
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setItemsExpandable(false);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Measuring contents would go through every row of a large comparison.
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    // The loop runs to the model's ColumnCount, so a column added there needs a width here, or the
    // loop would read past these seven values.
    const int widths[] = {300, 130, 140, 150, 140, 130, 200};
    for (int column = 0; column < compare::SyncListModel::ColumnCount; ++column) {
        list_->setColumnWidth(column, widths[column]);
    }
    list_->header()->setStretchLastSection(true);

    summary_ = new QLabel(this);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    name_ = new QLabel(this);
    name_->setTextFormat(Qt::PlainText);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    // A range of 0 to 1 with value 0 is an empty bar at rest; 0 to 0, as startComparison sets it
    // on gauge_, makes Qt show a busy bar.
    bar_->setRange(0, 1);
    bar_->setValue(0);
    gauge_ = new QProgressBar(this);
    gauge_->setRange(0, 1);
    gauge_->setValue(0);

    synchroniseButton_ =
        platform::commandButton(*this, "synchroniseButton", texts.text("&Synchronise..."));
    stopButton_ = platform::commandButton(*this, "stopButton", texts.text("S&top"));
    closeButton_ = platform::commandButton(*this, "closeButton", texts.text("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(synchroniseButton_);
    buttons->addWidget(stopButton_);
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folders);
    layout->addLayout(options);
    // This makes the tools row a descendant of the window, without which findChild in buildActions
    // would not find it.
    layout->addLayout(tools);
    layout->addWidget(list_, 1);
    layout->addWidget(summary_);
    layout->addWidget(name_);
    layout->addWidget(bar_);
    layout->addWidget(gauge_);
    layout->addLayout(buttons);

    connect(compareButton_, &QPushButton::clicked, this, &SyncForm::compareFolders);
    connect(synchroniseButton_, &QPushButton::clicked, this, &SyncForm::synchronise);
    connect(stopButton_, &QPushButton::clicked, this, &SyncForm::stop);
    connect(closeButton_, &QPushButton::clicked, this, &SyncForm::close);
    connect(leftEdit_, &QLineEdit::returnPressed, this, &SyncForm::compareFolders);
    connect(rightEdit_, &QLineEdit::returnPressed, this, &SyncForm::compareFolders);
    // The mode is no part of what is compared, so the comparison at hand gets new actions without
    // the folders being read again.
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
        updateButtons();
        model_->resetActions(planOptions());
    });
    connect(deleteOnTarget_, &QCheckBox::toggled, this,
            [this] { model_->resetActions(planOptions()); });
    // What is compared changed: compared again.
    for (QCheckBox* box : {byContent_, tolerance_}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            if (model_->plan().hasComparison()) {
                compareFolders();
            }
        });
    }
    connect(filter_, &QComboBox::currentIndexChanged, this,
            [this](int index) { model_->setFilter(compare::SyncListModel::Filter(index)); });
    // A new plan, another filter, a mode that changes what is planned: the cursor on the first.
    connect(model_, &QAbstractItemModel::modelReset, list_,
            [this] { list_->setCurrentIndex(model_->index(0, 0)); });
}

// Offers each action three ways: by its shortcut, in the list's context menu, which
// ActionsContextMenu fills from the list's own actions, and as a button in the tools row. All
// three end in applyAction.
void SyncForm::buildActions() {
    const platform::Texts texts = platform::Texts::current();
    struct Entry {
        compare::Action action;
        const char* caption;
        QKeySequence key;
    };
    const Entry entries[] = {
        {compare::Action::CopyToRight, "Copy to the right", QKeySequence(Qt::CTRL | Qt::Key_Right)},
        {compare::Action::CopyToLeft, "Copy to the left", QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {compare::Action::DeleteLeft, "Delete on the left",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left)},
        {compare::Action::DeleteRight, "Delete on the right",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right)},
        {compare::Action::Leave, "Leave as it is", QKeySequence(Qt::CTRL | Qt::Key_Backspace)},
    };
    auto* tools = findChild<QHBoxLayout*>(QStringLiteral("actionButtons"));
    for (const Entry& e : entries) {
        auto* action = new QAction(texts.text(e.caption), list_);
        action->setShortcut(e.key);
        // Only while the list has the focus: Ctrl+arrows move by words in the folder boxes.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        list_->addAction(action);
        connect(action, &QAction::triggered, this, [this, a = e.action] { applyAction(a); });
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolTip(action->text() + QStringLiteral(" (") +
                           e.key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        tools->addWidget(button);
        actions_.emplace_back(e.action, action);
    }
}

QAction* SyncForm::actionFor(compare::Action action) const {
    for (const auto& [a, qaction] : actions_) {
        if (a == action) {
            return qaction;
        }
    }
    return nullptr;
}

// The delete box counts only in the one-way modes, but its tick stays when the mode changes:
// ticked with "Left to right" it gives true, with "Both ways" false, and back again true.
compare::PlanOptions SyncForm::planOptions() const {
    compare::PlanOptions options;
    options.mode = compare::SyncMode(mode_->currentIndex());
    options.deleteOnTarget =
        options.mode != compare::SyncMode::Symmetric && deleteOnTarget_->isChecked();
    return options;
}

compare::CompareRules SyncForm::rules() const {
    compare::CompareRules rules;
    rules.byContent = byContent_->isChecked();
    rules.toleranceSeconds = tolerance_->isChecked() ? 2 : 0;
    return rules;
}

// Starts the first comparison when both folders are already filled in. The timer of 0 ms puts it
// off until the event loop runs again, so that a warning does not open inside the show event.
void SyncForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        list_->setFocus();
        if (!leftEdit_->text().isEmpty() && !rightEdit_->text().isEmpty()) {
            QTimer::singleShot(0, this, &SyncForm::compareFolders);
        }
    }
}

// Checks the paths, then chains three steps: probe the left folder, probe the right one, start the
// job. Each step goes on from the callback of the one before, so stop can come in between.
void SyncForm::compareFolders() {
    if (busy()) {
        return;
    }
    const platform::Texts texts = platform::Texts::current();
    const platform::Path left = platform::Path::fromString(leftEdit_->text());
    const platform::Path right = platform::Path::fromString(rightEdit_->text());
    if (!left.isAbsolute() || !right.isAbsolute()) {
        dialogs_.message(texts.text("Give the full paths of the two folders."),
                         platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    // Together the two calls cover equal folders and either one inside the other: with /a on the
    // left and /a/b on the right the first is false and the second true. Going on could copy a
    // folder into itself.
    if (left.isSameOrChildOf(right) || right.isChildOf(left)) {
        dialogs_.message(
            texts.text("The two folders are one, or one holds the other: there is nothing to "
                       "synchronise."),
            platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    // Set before the first probe, while comparison_ is still empty, so that stop can give up a
    // comparison that is only waiting for an answer.
    comparing_ = true;
    const unsigned generation = ++generation_;
    summary_->setText(texts.text("Comparing..."));
    updateButtons();
    whenAnswering(left, [this, left, right, generation] {
        whenAnswering(right, [this, left, right, generation] {
            if (generation == generation_) {
                startComparison(left, right);
            }
        });
    });
}

// Runs next once the folder has answered the probe, whatever the number: an error is left for the
// comparison to report. With no answer the form is put back first and the message shown after, as
// the box waits for the user.
void SyncForm::whenAnswering(const platform::Path& path, std::function<void()> next) {
    const unsigned generation = generation_;
    probe_->start<int>(
        path.toString(), [path] { return compare::FolderComparison::probe(path); },
        [this, path, generation, next = std::move(next)](std::optional<int> answer) {
            if (generation != generation_) {
                return;
            }
            if (!answer) {
                comparing_ = false;
                summary_->clear();
                updateButtons();
                dialogs_.message(platform::DeadlineCall::notAnsweringText(
                                     platform::DeadlineCall::driveOf(path.toString()),
                                     platform::Texts::current().english()),
                                 platform::MessageIcon::Warning, platform::Ok);
                return;
            }
            next();
        });
}

// The job's function fills result and comparisonEnded reads it once the job has finished. The
// rules are read from the boxes here, so that the worker has its own copy and stays away from the
// widgets.
void SyncForm::startComparison(const platform::Path& left, const platform::Path& right) {
    const unsigned generation = generation_;
    progress_ = std::make_shared<compare::ComparisonProgress>();
    auto result = std::make_shared<compare::Comparison>();
    auto job = std::make_unique<platform::Job>(
        platform::JobKind::Compare, QStringList{left.toString(), right.toString()}, QString(),
        [left, right, rules = rules(), progress = progress_,
         result](const platform::StopToken& stop) {
            *result = compare::FolderComparison::run(left, right, rules, stop, progress.get());
            platform::OperationResult outcome;
            outcome.cancelled = result->stopped;
            return outcome;
        });
    // Connected before the job is started, so that even a very short comparison cannot finish
    // unnoticed.
    connect(job.get(), &platform::Job::finished, this,
            [this, generation, result] { comparisonEnded(generation, result); });
    gauge_->setRange(0, 0);
    progressTimer_->start();
    comparison_ = jobs_.start(std::move(job));
}

// After a stop at generation 4, generation_ is 5 and the old job's end changes nothing, not even
// the timer and the bar, which a newer comparison may be using. On an error the model is left
// alone, so an earlier plan stays in the list.
void SyncForm::comparisonEnded(unsigned generation, std::shared_ptr<compare::Comparison> result) {
    if (generation != generation_) {
        return;
    }
    const platform::Texts texts = platform::Texts::current();
    comparing_ = false;
    comparison_.clear();
    progressTimer_->stop();
    gauge_->setRange(0, 1);
    gauge_->setValue(0);
    name_->clear();
    if (result->error != 0) {
        summary_->clear();
        updateButtons();
        dialogs_.message(
            texts.text("%1 cannot be read: %2")
                .arg(result->failedRoot.displayText(), platform::systemErrorText(result->error)),
            platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    // No plan is made from a stopped comparison: it may be incomplete, and entries not yet read
    // could pass for missing ones.
    if (result->stopped) {
        summary_->setText(texts.text("The comparison was stopped."));
        updateButtons();
        return;
    }
    model_->setPlan(compare::SyncPlan(std::move(result), planOptions()));
    list_->setFocus();
}

// While contentTotal is 0 it shows the number of entries listed and leaves the bar busy. After
// that the bar counts in thousandths: 3,000 of 12,000 bytes set it to 250. The limit of 1000 keeps
// it in range should the bytes done pass the total.
void SyncForm::showProgress() {
    if (!progress_) {
        return;
    }
    const platform::Texts texts = platform::Texts::current();
    const std::int64_t total = progress_->contentTotal.load();
    if (total <= 0) {
        name_->setText(texts.text("Entries listed: %1")
                           .arg(platform::Formats::grouped(qint64(progress_->listed.load()))));
        return;
    }
    const std::int64_t done = progress_->contentDone.load();
    name_->setText(texts.text("Contents compared: %1 of %2")
                       .arg(texts.size(std::uint64_t(done)), texts.size(std::uint64_t(total))));
    gauge_->setRange(0, 1000);
    gauge_->setValue(int(std::min<std::int64_t>(1000, done * 1000 / total)));
}

// Works on the selected rows, or on the current row when nothing is selected. These are rows of
// the list, not line numbers of the plan.
void SyncForm::applyAction(compare::Action action) {
    if (busy() || !model_->plan().hasComparison()) {
        return;
    }
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    if (rows.empty() && list_->currentIndex().isValid()) {
        rows.push_back(list_->currentIndex().row());
    }
    model_->setAction(rows, action);
}

// Asks first, then hands SyncRun its own copy of the plan. The job and the finished handler share
// summary, from which the closing report is made.
void SyncForm::synchronise() {
    if (busy() || !model_->plan().hasComparison() || model_->plan().totals().empty()) {
        return;
    }
    const platform::Texts texts = platform::Texts::current();
    const compare::Comparison& comparison = model_->plan().comparison();
    const QString question = texts.text("Synchronise these folders?\n%1\n%2\n\n%3")
                                 .arg(comparison.leftRoot.displayText(),
                                      comparison.rightRoot.displayText(), model_->summary());
    if (dialogs_.message(question, platform::MessageIcon::Question, platform::Yes | platform::No) !=
        platform::Yes) {
        return;
    }
    platform::RunWindowView::Controls controls;
    controls.name = name_;
    controls.bar = bar_;
    controls.gauge = gauge_;
    // The run names a line by its number in the plan. Its outcome is stored in any case, but the
    // list scrolls only when rowOf finds a row for it.
    controls.done = [this](int line, const QString& failure) {
        model_->setOutcome(std::size_t(line), failure);
        const int row = model_->rowOf(std::size_t(line));
        if (row >= 0) {
            list_->scrollTo(model_->index(row, 0));
        }
    };
    auto view =
        std::make_shared<platform::RunWindowView>(*this, dialogs_, std::move(controls), questions_);
    auto summary = std::make_shared<compare::SyncRun::Summary>();
    auto run =
        std::make_shared<compare::SyncRun>(model_->plan(), texts.english(), *view, questions_);
    // view is moved only after the run was built on *view. Moving the pointer leaves the object
    // where it is, and the job then keeps it alive while the run refers to it.
    auto job = compare::SyncRun::job(std::move(run), std::move(view), summary);
    connect(job.get(), &platform::Job::finished, this, [this, summary] {
        runEnded(summary->report(platform::Texts::current()), !summary->failures.empty());
    });
    run_ = jobs_.start(std::move(job));
    updateButtons();
}

// run_ is cleared first because compareFolders turns back while the form is busy. foldersChanged
// goes out before the box, so that its receivers need not wait for the user's answer.
void SyncForm::runEnded(const QString& report, bool failed) {
    run_.clear();
    name_->clear();
    bar_->setValue(0);
    Q_EMIT foldersChanged();
    updateButtons();
    dialogs_.message(report,
                     failed ? platform::MessageIcon::Warning : platform::MessageIcon::Information,
                     platform::Ok);
    // What is left to do, as things are now.
    compareFolders();
}

// A comparison is dropped at once: the form is free again while the job may still be working. A
// run is only asked to stop and stays in run_ until runEnded, as it may be inside a file and its
// report is still to come.
void SyncForm::stop() {
    if (comparing_) {
        // Given up at once: on a drive that does not answer it would never end.
        if (comparison_) {
            comparison_->requestStop();
        }
        comparison_.clear();
        ++generation_;
        comparing_ = false;
        progressTimer_->stop();
        gauge_->setRange(0, 1);
        gauge_->setValue(0);
        name_->clear();
        summary_->setText(platform::Texts::current().text("The comparison was stopped."));
        updateButtons();
        return;
    }
    if (run_) {
        run_->requestStop();
        name_->setText(platform::Texts::current().text("Stopping..."));
    }
}

// Depends on whether the form is busy, whether there is a comparison, whether its plan has
// something to do, and on the mode, so it has to be called after a change of any of these.
void SyncForm::updateButtons() {
    const bool idle = !busy();
    const bool planned = model_->plan().hasComparison();
    compareButton_->setEnabled(idle);
    synchroniseButton_->setEnabled(idle && planned && !model_->plan().totals().empty());
    stopButton_->setEnabled(!idle);
    for (QWidget* w :
         std::initializer_list<QWidget*>{leftEdit_, rightEdit_, mode_, byContent_, tolerance_}) {
        w->setEnabled(idle);
    }
    deleteOnTarget_->setEnabled(idle && mode_->currentIndex() != 0);
    for (const auto& entry : actions_) {
        entry.second->setEnabled(idle && planned);
    }
}

// QDialog::closeEvent calls reject on a visible dialog, so stop can run twice. The second call
// finds comparing_ already false, and a run is merely asked to stop again.
void SyncForm::closeEvent(QCloseEvent* event) {
    stop();
    QDialog::closeEvent(event);
}

// Escape comes here without a closeEvent, so the work is stopped here as well.
void SyncForm::reject() {
    stop();
    QDialog::reject();
}
