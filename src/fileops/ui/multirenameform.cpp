/*
 * Turns the masks and options in the window into a table of old and new names, and runs that table
 * as a rename job. A change in a field restarts a short timer, whose end rebuilds the rows from
 * items_ and sets runnable_, the condition for renaming. rename() and undo() both hand their pairs
 * to start(), which creates shared_, the state the job and the window have in common. While
 * shared_ is set the form counts as running; ended() clears it, takes over the result and rebuilds
 * the preview.
 */
#include "fileops/ui/multirenameform.h"

#include "fileops/renamepreviewmodel.h"

#include "platform/dialogs.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "settings/renamepresets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <limits>

MultiRenameForm::MultiRenameForm(Host host, platform::Path folder, std::vector<RenameItem> items,
                                 QSet<QString> existing, QWidget* parent)
    : QDialog(parent), host_(std::move(host)), folder_(std::move(folder)), items_(std::move(items)),
      existing_(std::move(existing)) {
    // build() has to come first, since updatePreview() at the end reads the fields and writes to
    // the model, the status line and the buttons it creates.
    setObjectName(QStringLiteral("MultiRenameForm"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    build();
    previewTimer_.setSingleShot(true);
    // Each start() of a single-shot timer begins the wait anew, so a burst of typing gives one
    // preview, 60 ms after the last change.
    previewTimer_.setInterval(60);
    connect(&previewTimer_, &QTimer::timeout, this, &MultiRenameForm::updatePreview);
    progressTimer_.setInterval(100);
    connect(&progressTimer_, &QTimer::timeout, this, [this] {
        // The progress is polled from the shared state rather than signalled. The maximum is kept
        // at 1 or more, because a QProgressBar whose minimum and maximum are both 0 shows a busy
        // indicator instead of a value.
        if (shared_) {
            progress_->setMaximum(std::max(1, shared_->total.load()));
            progress_->setValue(shared_->done.load());
        }
    });
    updatePreview();
}

MultiRenameForm::~MultiRenameForm() = default;

void MultiRenameForm::build() {
    const platform::Texts texts = platform::Texts::current();
    setWindowTitle(texts.text("Multi-rename"));
    // The text is set before the signal is connected, so filling in the defaults schedules no
    // preview; spin below keeps the same order.
    const auto edit = [this](const char* name, const QString& text) {
        auto* line = new QLineEdit(text, this);
        line->setObjectName(QString::fromLatin1(name));
        connect(line, &QLineEdit::textChanged, this, &MultiRenameForm::schedulePreview);
        return line;
    };
    const RenameOptions defaults;
    nameMask_ = edit("NameMask", defaults.nameMask);
    extensionMask_ = edit("ExtensionMask", defaults.extensionMask);
    const QString placeholders = texts.text(
        "[N] name, [E] extension, [N2-5] characters 2 to 5, [N3,2] two from the third, [N-3-] "
        "the last three, [C] counter, [Y] [M] [D] [h] [m] [s] date and time ([YMD], [hms]), "
        "[[ and ]] a bracket");
    nameMask_->setToolTip(placeholders);
    extensionMask_->setToolTip(placeholders);
    search_ = edit("SearchText", QString());
    replace_ = edit("ReplaceText", QString());
    regex_ = new QCheckBox(texts.text("Regular e&xpression"), this);
    regex_->setObjectName(QStringLiteral("RegexBox"));
    caseSensitive_ = new QCheckBox(texts.text("C&ase-sensitive"), this);
    caseSensitive_->setObjectName(QStringLiteral("CaseSensitiveBox"));
    caseChange_ = new QComboBox(this);
    caseChange_->setObjectName(QStringLiteral("CaseBox"));
    // The order of the entries must match the values of RenameCase: options() casts the index to
    // it and setOptions() casts it back.
    caseChange_->addItems({texts.text("unchanged"), texts.text("UPPER CASE"),
                           texts.text("lower case"), texts.text("Title Case")});
    const auto spin = [this](const char* name, int low, int high, qint64 value) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(low, high);
        box->setValue(int(value));
        connect(box, &QSpinBox::valueChanged, this, &MultiRenameForm::schedulePreview);
        return box;
    };
    // Half the int range, 1,073,741,823 to either side of zero, bounds the counter's start.
    constexpr int big = std::numeric_limits<int>::max() / 2;
    counterStart_ = spin("CounterStart", -big, big, defaults.counterStart);
    counterStep_ = spin("CounterStep", -1'000'000, 1'000'000, defaults.counterStep);
    counterDigits_ = spin("CounterDigits", 1, 20, defaults.counterDigits);
    for (QCheckBox* box : {regex_, caseSensitive_}) {
        connect(box, &QCheckBox::toggled, this, &MultiRenameForm::schedulePreview);
    }
    connect(caseChange_, &QComboBox::currentIndexChanged, this, &MultiRenameForm::schedulePreview);

    presetBox_ = new QComboBox(this);
    presetBox_->setObjectName(QStringLiteral("PresetBox"));
    savePreset_ = new QPushButton(texts.text("Save preset..."), this);
    savePreset_->setObjectName(QStringLiteral("SavePresetButton"));
    deletePreset_ = new QPushButton(texts.text("Delete preset"), this);
    deletePreset_->setObjectName(QStringLiteral("DeletePresetButton"));
    for (QPushButton* b : {savePreset_, deletePreset_}) {
        // A push button in a QDialog is auto-default unless told otherwise, and would then take
        // over Enter when it has the focus; here Enter is meant to rename.
        b->setAutoDefault(false);
    }
    // activated comes from a choice by the user, not from setCurrentIndex() or a refill, so
    // fillPresets() and savePreset() can move the selection without loading a preset over the
    // fields.
    connect(presetBox_, &QComboBox::activated, this, &MultiRenameForm::presetChosen);
    connect(savePreset_, &QPushButton::clicked, this, &MultiRenameForm::savePreset);
    connect(deletePreset_, &QPushButton::clicked, this, &MultiRenameForm::deletePreset);

    auto* grid = new QGridLayout;
    // Places a label and its field in neighbouring columns, so a row holds two such pairs, at
    // columns 0 and 2. The buddy lets the label's & shortcut move the focus to the field.
    const auto label = [this, grid](const QString& text, QWidget* buddy, int row, int column) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        grid->addWidget(l, row, column);
        grid->addWidget(buddy, row, column + 1);
    };
    label(texts.text("&Name mask:"), nameMask_, 0, 0);
    label(texts.text("&Extension mask:"), extensionMask_, 0, 2);
    label(texts.text("&Search for:"), search_, 1, 0);
    label(texts.text("Re&place with:"), replace_, 1, 2);
    grid->addWidget(regex_, 2, 1);
    grid->addWidget(caseSensitive_, 2, 3);
    label(texts.text("Case:"), caseChange_, 3, 0);
    auto* counter = new QHBoxLayout;
    for (const auto& [text, box] : {std::pair{texts.text("Counter from:"), counterStart_},
                                    std::pair{texts.text("step:"), counterStep_},
                                    std::pair{texts.text("digits:"), counterDigits_}}) {
        auto* l = new QLabel(text, this);
        l->setBuddy(box);
        counter->addWidget(l);
        counter->addWidget(box);
    }
    counter->addStretch();
    // The three counter boxes share one cell that spans columns 2 and 3, beside the case choice.
    grid->addLayout(counter, 3, 2, 1, 2);
    auto* presets = new QHBoxLayout;
    auto* presetLabel = new QLabel(texts.text("P&resets:"), this);
    presetLabel->setBuddy(presetBox_);
    presets->addWidget(presetLabel);
    presets->addWidget(presetBox_, 1);
    presets->addWidget(savePreset_);
    presets->addWidget(deletePreset_);
    grid->addLayout(presets, 4, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    model_ = new RenamePreviewModel(this);
    preview_ = new QTableView(this);
    preview_->setObjectName(QStringLiteral("RenamePreview"));
    preview_->setModel(model_);
    preview_->verticalHeader()->hide();
    preview_->verticalHeader()->setDefaultSectionSize(preview_->fontMetrics().height() + 4);
    preview_->horizontalHeader()->setStretchLastSection(true);
    preview_->setSelectionBehavior(QAbstractItemView::SelectRows);
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setWordWrap(false);
    preview_->setColumnWidth(RenamePreviewModel::OldName, 300);
    preview_->setColumnWidth(RenamePreviewModel::NewName, 300);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("RenameStatus"));
    // The status line also shows the error text of the rules, so it is kept from being read as
    // markup.
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    progress_ = new QProgressBar(this);
    progress_->hide();
    renameButton_ = new QPushButton(texts.text("&Rename"), this);
    renameButton_->setObjectName(QStringLiteral("RenameButton"));
    renameButton_->setDefault(true);
    undoButton_ = new QPushButton(texts.text("&Undo"), this);
    undoButton_->setObjectName(QStringLiteral("UndoButton"));
    undoButton_->setAutoDefault(false);
    closeButton_ = new QPushButton(texts.text("Close"), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    closeButton_->setAutoDefault(false);
    connect(renameButton_, &QPushButton::clicked, this, &MultiRenameForm::rename);
    connect(undoButton_, &QPushButton::clicked, this, &MultiRenameForm::undo);
    connect(closeButton_, &QPushButton::clicked, this, &MultiRenameForm::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(progress_);
    buttons->addWidget(renameButton_);
    buttons->addWidget(undoButton_);
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(preview_, 1);
    layout->addLayout(buttons);
    fillPresets();
    resize(860, 560);
    nameMask_->selectAll();
    nameMask_->setFocus();
}

// The new preview comes by the timer, so rows() and runnable_ still reflect the old names until it
// fires; rename() does not depend on that, as it refreshes first.
void MultiRenameForm::setExisting(QSet<QString> existing) {
    existing_ = std::move(existing);
    schedulePreview();
}

RenameOptions MultiRenameForm::options() const {
    RenameOptions o;
    o.nameMask = nameMask_->text();
    o.extensionMask = extensionMask_->text();
    o.search = search_->text();
    o.replace = replace_->text();
    o.regex = regex_->isChecked();
    o.caseSensitive = caseSensitive_->isChecked();
    // A combo box without a selection reports -1, which is taken as the first entry, "unchanged".
    o.caseChange = RenameCase(std::max(0, caseChange_->currentIndex()));
    o.counterStart = counterStart_->value();
    o.counterStep = counterStep_->value();
    o.counterDigits = counterDigits_->value();
    return o;
}

// The setters fire the change signals and so may start the preview timer several times; the direct
// updatePreview() at the end stops it, and the rows are up to date when this returns. The spin
// boxes clamp values outside their range.
void MultiRenameForm::setOptions(const RenameOptions& o) {
    nameMask_->setText(o.nameMask);
    extensionMask_->setText(o.extensionMask);
    search_->setText(o.search);
    replace_->setText(o.replace);
    regex_->setChecked(o.regex);
    caseSensitive_->setChecked(o.caseSensitive);
    caseChange_->setCurrentIndex(int(o.caseChange));
    counterStart_->setValue(int(o.counterStart));
    counterStep_->setValue(int(o.counterStep));
    counterDigits_->setValue(o.counterDigits);
    updatePreview();
}

const std::vector<RenameRow>& MultiRenameForm::rows() const {
    return model_->rows();
}

void MultiRenameForm::schedulePreview() {
    previewTimer_.start();
}

void MultiRenameForm::updatePreview() {
    // A preview that is still pending would only repeat this one, so it is dropped.
    previewTimer_.stop();
    const platform::Texts texts = platform::Texts::current();
    const RenameRules rules(options());
    std::vector<RenameRow> rows;
    if (rules.error().isEmpty()) {
        rows = RenamePlan::make(rules, items_, existing_);
    } else {
        // With rules that cannot be used no plan is made: every item is listed with an empty new
        // name and marked Invalid, so the table keeps its rows while, say, an expression is half
        // typed.
        for (const RenameItem& item : items_) {
            rows.push_back({item.name, QString(), RenameProblem::Invalid});
        }
    }
    int changing = 0;
    int problems = 0;
    // A row with a problem is not counted as changing. Of five items, one unchanged, three with
    // good new names and one whose new name is refused, changing is 3 and problems is 1, and the
    // status reports the 1 of 5.
    for (const RenameRow& row : rows) {
        changing += row.changes() && row.problem == RenameProblem::None ? 1 : 0;
        problems += row.problem != RenameProblem::None ? 1 : 0;
    }
    // Has to be worked out before the rows are moved into the model on the next line.
    runnable_ = rules.error().isEmpty() && RenamePlan::runnable(rows);
    model_->setRows(std::move(rows));
    if (!rules.error().isEmpty()) {
        status_->setText(rules.error());
    } else if (problems > 0) {
        status_->setText(texts
                             .text("%1 of %2 new names cannot be used (marked); nothing is "
                                   "renamed while any is.")
                             .arg(problems)
                             .arg(items_.size()));
    } else {
        status_->setText(texts.text("%1 of %2 names change.").arg(changing).arg(items_.size()));
    }
    updateButtons();
}

// Sets the buttons from the current state: running(), runnable_, lastRun_ and the selected preset.
// Whatever changes one of these has to call it afterwards. Deleting needs an index above 0, since
// entry 0 is the blank one.
void MultiRenameForm::updateButtons() {
    const bool idle = !running();
    renameButton_->setEnabled(idle && runnable_);
    undoButton_->setEnabled(idle && !lastRun_.empty());
    savePreset_->setEnabled(idle && host_.presets);
    deletePreset_->setEnabled(idle && host_.presets && presetBox_->currentIndex() > 0);
    presetBox_->setEnabled(idle && host_.presets);
}

void MultiRenameForm::fillPresets() {
    presetBox_->clear();
    // The blank first entry stands for no preset and shifts the rest by one: preset 0 is at box
    // index 1, preset 1 at index 2. presetChosen(), savePreset() and deletePreset() all convert by
    // this offset. After a refill the blank entry is the selected one.
    presetBox_->addItem(QString());
    if (host_.presets) {
        for (const RenamePreset& preset : host_.presets->presets()) {
            presetBox_->addItem(preset.name);
        }
    }
}

void MultiRenameForm::presetChosen(int index) {
    // The blank entry changes nothing in the fields, and the upper bound keeps index - 1 within
    // the stored presets.
    if (host_.presets && index > 0 && index <= host_.presets->count()) {
        setOptions(host_.presets->presets()[std::size_t(index - 1)].options);
    }
    updateButtons();
}

void MultiRenameForm::savePreset() {
    if (!host_.presets || !host_.dialogs) {
        return;
    }
    const platform::Texts texts = platform::Texts::current();
    const std::optional<QString> name = host_.dialogs->inputText(
        texts.text("Save preset"), texts.text("Name of the preset:"), presetBox_->currentText());
    // No name, or one of nothing but spaces, ends the command without storing. The trimming is for
    // this test; store() gets the name as it was entered.
    if (!name || name->trimmed().isEmpty()) {
        return;
    }
    const int index = host_.presets->store(*name, options());
    // A negative index means the preset was not stored; otherwise it is the position of the
    // preset, which the box shows one further down.
    if (index < 0) {
        host_.dialogs->message(texts.text("No more presets can be kept."),
                               platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    fillPresets();
    presetBox_->setCurrentIndex(index + 1);
    updateButtons();
}

void MultiRenameForm::deletePreset() {
    const int index = presetBox_->currentIndex();
    if (!host_.presets || index <= 0) {
        return;
    }
    // The fields keep their values; just the stored preset goes, and the refill puts the selection
    // back on the blank entry.
    host_.presets->remove(index - 1);
    fillPresets();
    updateButtons();
}

void MultiRenameForm::rename() {
    // The timer may still be waiting after the last key, so the rows and runnable_ are brought up
    // to date before they are relied on. This also makes the call from keyPressEvent() work while
    // the button is still disabled.
    updatePreview();
    if (!runnable_ || running()) {
        return;
    }
    std::vector<MultiRename::Pair> pairs;
    for (const RenameRow& row : model_->rows()) {
        // Names that stay the same are left out of the job, so they are also missing from what
        // Undo later reverses.
        if (row.changes()) {
            pairs.push_back(
                {platform::fileNameToBytes(row.oldName), platform::fileNameToBytes(row.newName)});
        }
    }
    start(std::move(pairs), false);
}

void MultiRenameForm::undo() {
    if (lastRun_.empty() || running()) {
        return;
    }
    // lastRun_ is kept until ended() reports success, so an undo that fails or is stopped can be
    // tried again.
    start(MultiRename::reversed(lastRun_), true);
}

void MultiRenameForm::start(std::vector<MultiRename::Pair> pairs, bool undoing) {
    // Every run gets its own shared state. Setting it makes running() true, which blocks a second
    // run and disables the buttons in updateButtons() below.
    shared_ = std::make_shared<MultiRename::Shared>();
    std::unique_ptr<platform::Job> job = MultiRename::job(folder_, std::move(pairs), shared_);
    QPointer<MultiRenameForm> self(this);
    const std::shared_ptr<MultiRename::Shared> shared = shared_;
    const std::function<void()> refresh = host_.refreshPanels;
    // The job may outlive the window (closed meanwhile): the panels are read again all the
    // same.
    connect(job.get(), &platform::Job::finished, job.get(), [self, shared, refresh, undoing] {
        if (refresh) {
            refresh();
        }
        // Compares the state as well, so that a job's end is taken up just by the run it belongs
        // to.
        if (self && self->shared_ == shared) {
            self->ended(undoing);
        }
    });
    // The display is made ready before the job starts, so that whatever ended() writes comes later
    // and stays.
    progress_->setValue(0);
    progress_->show();
    progressTimer_.start();
    status_->setText(platform::Texts::current().text("Renaming..."));
    updateButtons();
    if (host_.jobs) {
        host_.jobs->start(std::move(job));
    } else {
        // Without a job list the form becomes the job's QObject parent and owns it; the unique_ptr
        // has to let go, or the job would be deleted at the end of this function.
        job->setParent(this);
        job.release()->start();
    }
}

void MultiRenameForm::ended(bool undoing) {
    const platform::Texts texts = platform::Texts::current();
    // The result is copied out before shared_ is released. Releasing it early makes running()
    // false, so the updatePreview() further down enables the buttons again.
    const MultiRename::Result result = shared_->result;
    shared_.reset();
    progressTimer_.stop();
    progress_->hide();
    if (result.succeeded()) {
        // The items have their new names now: the window goes on from there.
        QHash<QByteArray, QString> renamed;
        // Keyed by the old name in bytes, the form in which rename() passed the names to the job,
        // so the items can be matched against it.
        for (const MultiRename::Pair& p : result.done) {
            renamed.insert(p.from, platform::fileNameFromBytes(p.to));
        }
        for (RenameItem& item : items_) {
            const auto found = renamed.constFind(platform::fileNameToBytes(item.name));
            if (found != renamed.constEnd()) {
                existing_.remove(item.name);
                item.name = *found;
                existing_.insert(item.name);
            }
        }
        // A finished undo leaves nothing to take back, which is why Undo works once. After a
        // failed or stopped run the earlier value stays.
        lastRun_ = undoing ? std::vector<MultiRename::Pair>() : result.done;
    }
    // Writes its own count into the status line, so the message about the run must be set after
    // it.
    updatePreview();
    if (result.succeeded()) {
        status_->setText(undoing ? texts.text("The names are back as they were.")
                                 : texts.text("%1 items renamed.").arg(result.done.size()));
    } else if (host_.dialogs) {
        QString text = result.stopped
                           ? texts.text("The renaming was stopped; the names are as they were.")
                           : texts
                                 .text("Nothing was renamed: %1\nThe names already changed "
                                       "were changed back.")
                                 .arg(result.failure);
        // Names left changed are listed one per line below the main message, as they are
        // exceptions to what it says.
        if (!result.rollbackFailures.isEmpty()) {
            text += QLatin1Char('\n') + texts.text("These could not be changed back:\n%1")
                                            .arg(result.rollbackFailures.join(QLatin1Char('\n')));
        }
        host_.dialogs->message(text, platform::MessageIcon::Warning, platform::Ok);
    }
    // Comes last, when shared_ is cleared and the preview rebuilt, so a receiver finds the form
    // idle and may start another run.
    Q_EMIT runEnded(result.succeeded());
}

// Enter on the numeric keypad carries KeypadModifier, which is masked out so that both Enter keys
// count; with Ctrl, Shift or Alt the key goes on to QDialog.
void MultiRenameForm::keyPressEvent(QKeyEvent* event) {
    // Enter renames as soon as the typing is done, even while the preview of the last key is
    // still to come (the button may not be enabled yet).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        rename();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The Close button and the window's close box lead here as well as Esc. During a run the job is
// reached through the job list, since start() gave it away and kept no pointer. The form becomes
// idle again in ended(), after which a further call closes it.
void MultiRenameForm::reject() {
    // Esc during a run stops it (what was done is then taken back); the window stays.
    if (shared_ && host_.jobs) {
        for (platform::Job* job : host_.jobs->running({platform::JobKind::Rename})) {
            job->requestStop();
        }
        return;
    }
    QDialog::reject();
}
