#include "platform/ui/progressoperationui.h"

#include "platform/formats.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace platform {

namespace {

constexpr int RefreshIntervalMs = 100;

QString verbOf(OperationKind kind, const Texts& texts) {
    switch (kind) {
    case OperationKind::Copy:
        return texts.text("Copying");
    case OperationKind::Move:
        return texts.text("Moving");
    case OperationKind::Delete:
        return texts.text("Deleting");
    case OperationKind::Rename:
        return texts.text("Renaming");
    case OperationKind::Unzip:
        return texts.text("Unzipping");
    case OperationKind::Restore:
        return texts.text("Restoring");
    case OperationKind::Extract:
        return texts.text("Extracting");
    case OperationKind::Pack:
        return texts.text("Packing");
    case OperationKind::UpdateArchive:
        return texts.text("Updating the archive");
    }
    return QString();
}

QString nounOf(OperationKind kind, const Texts& texts) {
    switch (kind) {
    case OperationKind::Copy:
        return texts.text("Copy");
    case OperationKind::Move:
        return texts.text("Move");
    case OperationKind::Delete:
        return texts.text("Delete");
    case OperationKind::Rename:
        return texts.text("Rename");
    case OperationKind::Unzip:
        return texts.text("Unzip");
    case OperationKind::Restore:
        return texts.text("Restore");
    case OperationKind::Extract:
        return texts.text("Extract");
    case OperationKind::Pack:
        return texts.text("Pack");
    case OperationKind::UpdateArchive:
        return texts.text("Archive");
    }
    return QString();
}

// "12.50 KiB, 2024.01.31 12:00" for a file; the date alone for anything else.
QString describe(std::int64_t size, const QDateTime& modified, const Texts& texts) {
    QString date = Formats::dateTime(modified);
    if (size < 0) {
        return date;
    }
    const QString bytes = texts.size(std::uint64_t(size));
    return date.isEmpty() ? bytes : bytes + QStringLiteral(", ") + date;
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QPushButton* addButton(QDialogButtonBox* box, const QString& text,
                       QDialogButtonBox::ButtonRole role, const char* objectName) {
    QPushButton* button = box->addButton(text, role);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

// A question with named buttons and an "apply to all" check box; returns the button pressed,
// or null when the dialog was closed (Esc).
struct Question {
    QDialog dialog;
    QVBoxLayout* layout;
    QDialogButtonBox* buttons;
    QCheckBox* applyToAll;
    QAbstractButton* pressed = nullptr;

    Question(QWidget* parent, const QString& title, const char* objectName,
             const QString& applyText)
        : dialog(parent) {
        dialog.setObjectName(QLatin1String(objectName));
        dialog.setWindowTitle(title);
        dialog.setModal(true);
        layout = new QVBoxLayout(&dialog);
        buttons = new QDialogButtonBox(&dialog);
        applyToAll = new QCheckBox(applyText, &dialog);
        applyToAll->setObjectName(QStringLiteral("applyToAll"));
        QObject::connect(buttons, &QDialogButtonBox::clicked, &dialog,
                         [this](QAbstractButton* button) {
                             pressed = button;
                             dialog.accept();
                         });
    }

    QAbstractButton* ask() {
        layout->addWidget(applyToAll);
        layout->addWidget(buttons);
        dialog.exec();
        return pressed;
    }
};

} // namespace

ProgressOperationUi::ProgressOperationUi(QWidget* parent)
    : parent_(parent), hadParent_(parent != nullptr) {
    showTimer_.setSingleShot(true);
    showTimer_.setInterval(ShowDelayMs);
    connect(&showTimer_, &QTimer::timeout, this, [this] {
        if (running_ && window_ && questionsOpen_ == 0) {
            refresh();
            window_->show();
        }
    });
    refreshTimer_.setInterval(RefreshIntervalMs);
    connect(&refreshTimer_, &QTimer::timeout, this, &ProgressOperationUi::refresh);
}

ProgressOperationUi::~ProgressOperationUi() {
    delete window_.data();
}

bool ProgressOperationUi::onGuiThread() const {
    return QThread::currentThread() == thread();
}

void ProgressOperationUi::started(OperationKind kind) {
    cancel_ = false;
    running_ = true;
    {
        const QMutexLocker lock(&mutex_);
        shared_ = OperationProgress{};
        shared_.kind = kind;
    }
    if (onGuiThread()) {
        startOnGui(kind, true);
    } else {
        QMetaObject::invokeMethod(
            this, [this, kind] { startOnGui(kind, holdsWindows_); }, Qt::QueuedConnection);
    }
}

void ProgressOperationUi::startOnGui(OperationKind kind, bool modal) {
    kind_ = kind;
    if (!window_) {
        window_ = new QDialog(parent_);
        window_->setObjectName(QStringLiteral("operationProgress"));
        window_->setMinimumWidth(460);
        auto* layout = new QVBoxLayout(window_);
        title_ = plainLabel(QString(), window_);
        name_ = new QLabel(window_);
        name_->setTextFormat(Qt::PlainText);
        bar_ = new QProgressBar(window_);
        bytes_ = plainLabel(QString(), window_);
        speed_ = plainLabel(QString(), window_);
        auto* buttons = new QDialogButtonBox(window_);
        QPushButton* cancel =
            addButton(buttons, texts_.text("Cancel"), QDialogButtonBox::RejectRole, "cancel");
        layout->addWidget(title_);
        layout->addWidget(name_);
        layout->addWidget(bar_);
        layout->addWidget(bytes_);
        layout->addWidget(speed_);
        layout->addWidget(buttons);
        connect(cancel, &QPushButton::clicked, window_, &QDialog::reject);
        // Esc and the window's close button cancel as well.
        connect(window_, &QDialog::rejected, this, [this] {
            cancel_ = true;
            if (running_ && window_) {
                title_->setText(texts_.text("Cancelling..."));
                window_->show();
            }
        });
    }
    // Run on the GUI thread, the operation holds up the windows behind it; a worker's
    // operation leaves them usable.
    window_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    // A worker's window must not take the keys the user is typing into the panels: Enter or
    // Esc meant for a list would cancel the operation.
    window_->setAttribute(Qt::WA_ShowWithoutActivating, !modal);
    window_->setWindowTitle(nounOf(kind, texts_));
    title_->setText(verbOf(kind, texts_) + QStringLiteral("..."));
    name_->clear();
    bytes_->clear();
    speed_->clear();
    bar_->setRange(0, 0);
    speedClock_.start();
    speedBytes_ = 0;
    bytesPerSecond_ = 0;
    if (running_) {
        showTimer_.start();
        refreshTimer_.start();
    }
}

void ProgressOperationUi::progress(const OperationProgress& p) {
    {
        const QMutexLocker lock(&mutex_);
        shared_ = p;
    }
    if (onGuiThread()) {
        // The engine runs here: let the window paint and take the Cancel click. Until the
        // window shows, input to other windows waits, so no other command starts meanwhile.
        const bool shown = window_ && window_->isVisible();
        QCoreApplication::processEvents(shown ? QEventLoop::AllEvents
                                              : QEventLoop::ExcludeUserInputEvents);
    }
}

void ProgressOperationUi::refresh() {
    if (!window_) {
        return;
    }
    OperationProgress p;
    {
        const QMutexLocker lock(&mutex_);
        p = shared_;
    }
    if (!cancel_) {
        title_->setText(p.itemsTotal > 0 ? texts_.text("%1 %2 of %3 items")
                                               .arg(verbOf(kind_, texts_))
                                               .arg(p.itemsDone)
                                               .arg(p.itemsTotal)
                                         : verbOf(kind_, texts_) + QStringLiteral("..."));
    }
    const int width = std::max(200, name_->width());
    name_->setText(name_->fontMetrics().elidedText(p.currentName, Qt::ElideMiddle, width));
    name_->setToolTip(p.currentName);
    if (p.bytesTotal > 0) {
        bar_->setRange(0, 1000);
        bar_->setValue(int(double(p.bytesDone) * 1000.0 / double(p.bytesTotal)));
        bytes_->setText(
            texts_.text("%1 of %2").arg(texts_.size(p.bytesDone), texts_.size(p.bytesTotal)));
    } else if (p.itemsTotal > 0) {
        bar_->setRange(0, 1000);
        bar_->setValue(int(double(p.itemsDone) * 1000.0 / double(p.itemsTotal)));
        bytes_->clear();
    }
    const qint64 elapsed = speedClock_.restart();
    if (elapsed > 0 && p.bytesDone >= speedBytes_) {
        const double now = double(p.bytesDone - speedBytes_) * 1000.0 / double(elapsed);
        bytesPerSecond_ = bytesPerSecond_ == 0 ? now : 0.7 * bytesPerSecond_ + 0.3 * now;
    }
    speedBytes_ = p.bytesDone;
    speed_->setText(p.bytesTotal > 0
                        ? texts_.size(std::uint64_t(bytesPerSecond_)) + QStringLiteral("/s")
                        : QString());
}

void ProgressOperationUi::finished() {
    running_ = false;
    if (onGuiThread()) {
        finishOnGui();
    } else {
        QMetaObject::invokeMethod(
            this, [this] { finishOnGui(); }, Qt::QueuedConnection);
    }
}

void ProgressOperationUi::finishOnGui() {
    showTimer_.stop();
    refreshTimer_.stop();
    if (window_) {
        window_->hide();
    }
}

QWidget* ProgressOperationUi::questionParent() const {
    if (window_ && window_->isVisible()) {
        return window_;
    }
    return parent_;
}

template <typename F> auto ProgressOperationUi::asking(F question) {
    const bool pending = showTimer_.isActive();
    showTimer_.stop();
    ++questionsOpen_;
    struct Closed {
        ProgressOperationUi& ui;
        bool pending;
        ~Closed() {
            --ui.questionsOpen_;
            if (pending && ui.questionsOpen_ == 0 && ui.running_) {
                ui.showTimer_.start();
            }
        }
    } closed{*this, pending};
    return question();
}

ConflictAnswer ProgressOperationUi::askConflict(const Conflict& conflict) {
    const auto ask = [&] { return asking([&] { return conflictDialog(conflict); }); };
    if (onGuiThread()) {
        return ask();
    }
    ConflictAnswer answer;
    QMetaObject::invokeMethod(
        this, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
    return answer;
}

MergeAnswer ProgressOperationUi::askMerge(const Conflict& conflict) {
    const auto ask = [&] { return asking([&] { return mergeDialog(conflict); }); };
    if (onGuiThread()) {
        return ask();
    }
    MergeAnswer answer;
    QMetaObject::invokeMethod(
        this, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
    return answer;
}

PermanentDeleteAnswer ProgressOperationUi::askPermanentDelete(const QString& path,
                                                              const QString& reason) {
    const auto ask = [&] { return asking([&] { return permanentDeleteDialog(path, reason); }); };
    if (onGuiThread()) {
        return ask();
    }
    PermanentDeleteAnswer answer;
    QMetaObject::invokeMethod(
        this, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
    return answer;
}

void ProgressOperationUi::showMessage(const QString& text) {
    const auto tell = [&] { asking([&] { messageDialog(text); }); };
    if (onGuiThread()) {
        tell();
        return;
    }
    QMetaObject::invokeMethod(this, tell, Qt::BlockingQueuedConnection);
}

void ProgressOperationUi::showFailures(const std::vector<OperationFailure>& failures) {
    // The operation is over: the list takes the progress window's place.
    const auto tell = [&] {
        finishOnGui();
        asking([&] { failuresDialog(failures); });
    };
    if (onGuiThread()) {
        tell();
        return;
    }
    QMetaObject::invokeMethod(this, tell, Qt::BlockingQueuedConnection);
}

ConflictAnswer ProgressOperationUi::conflictDialog(const Conflict& c) {
    if (windowGone()) {
        return {ConflictAction::Cancel, true};
    }
    const QString name = QFileInfo(c.targetPath).fileName();
    Question q(questionParent(), texts_.text("%1: name conflict").arg(nounOf(c.kind, texts_)),
               "operationConflict", texts_.text("Do this for all conflicts"));
    if (c.sameItem) {
        q.layout->addWidget(
            plainLabel(texts_.text("\"%1\" would be copied onto itself.").arg(name), &q.dialog));
    } else {
        q.layout->addWidget(plainLabel(
            texts_.text("The destination already contains an item named \"%1\".").arg(name),
            &q.dialog));
        q.layout->addWidget(
            plainLabel(texts_.text("Source: %1\n%2")
                           .arg(c.sourcePath, describe(c.sourceSize, c.sourceModified, texts_)),
                       &q.dialog));
        q.layout->addWidget(
            plainLabel(texts_.text("Destination: %1\n%2")
                           .arg(c.targetPath, describe(c.targetSize, c.targetModified, texts_)),
                       &q.dialog));
    }
    QPushButton* replace = nullptr;
    if (c.canReplace) {
        replace =
            addButton(q.buttons, texts_.text("Replace"), QDialogButtonBox::AcceptRole, "replace");
    }
    QPushButton* skip =
        addButton(q.buttons, texts_.text("Skip"), QDialogButtonBox::AcceptRole, "skip");
    QPushButton* keepBoth =
        addButton(q.buttons, texts_.text("Keep both"), QDialogButtonBox::AcceptRole, "keepBoth");
    addButton(q.buttons, texts_.text("Cancel"), QDialogButtonBox::RejectRole, "cancel");
    (c.sameItem ? keepBoth : skip)->setDefault(true);

    QAbstractButton* pressed = q.ask();
    ConflictAnswer answer;
    answer.applyToAll = q.applyToAll->isChecked();
    if (pressed && pressed == replace) {
        answer.action = ConflictAction::Replace;
    } else if (pressed == skip) {
        answer.action = ConflictAction::Skip;
    } else if (pressed == keepBoth) {
        answer.action = ConflictAction::KeepBoth;
    } else {
        answer.action = ConflictAction::Cancel;
    }
    return answer;
}

MergeAnswer ProgressOperationUi::mergeDialog(const Conflict& c) {
    if (windowGone()) {
        return {MergeAction::Cancel, true};
    }
    Question q(questionParent(), texts_.text("%1: merge folders").arg(nounOf(c.kind, texts_)),
               "operationMerge", texts_.text("Do this for all folders"));
    q.layout->addWidget(
        plainLabel(texts_
                       .text("The destination already has a folder named \"%1\".\n"
                             "Merge the two folders? Files with the same name will be asked about.")
                       .arg(QFileInfo(c.targetPath).fileName()),
                   &q.dialog));
    q.layout->addWidget(plainLabel(c.targetPath, &q.dialog));
    QPushButton* merge =
        addButton(q.buttons, texts_.text("Merge"), QDialogButtonBox::AcceptRole, "merge");
    QPushButton* skip =
        addButton(q.buttons, texts_.text("Skip"), QDialogButtonBox::AcceptRole, "skip");
    addButton(q.buttons, texts_.text("Cancel"), QDialogButtonBox::RejectRole, "cancel");
    merge->setDefault(true);

    QAbstractButton* pressed = q.ask();
    MergeAnswer answer;
    answer.applyToAll = q.applyToAll->isChecked();
    answer.action = pressed == merge  ? MergeAction::Merge
                    : pressed == skip ? MergeAction::Skip
                                      : MergeAction::Cancel;
    return answer;
}

PermanentDeleteAnswer ProgressOperationUi::permanentDeleteDialog(const QString& path,
                                                                 const QString& reason) {
    if (windowGone()) {
        return {PermanentDeleteAction::Cancel, true};
    }
    Question q(questionParent(), texts_.text("Delete permanently?"), "operationPermanentDelete",
               texts_.text("Do this for all items"));
    q.layout->addWidget(
        plainLabel(texts_
                       .text("\"%1\" cannot be moved to the trash.\n%2\n\nDelete it permanently? "
                             "It cannot be restored.")
                       .arg(path, reason),
                   &q.dialog));
    QPushButton* remove =
        addButton(q.buttons, texts_.text("Delete"), QDialogButtonBox::AcceptRole, "delete");
    QPushButton* skip =
        addButton(q.buttons, texts_.text("Skip"), QDialogButtonBox::AcceptRole, "skip");
    addButton(q.buttons, texts_.text("Cancel"), QDialogButtonBox::RejectRole, "cancel");
    skip->setDefault(true);

    QAbstractButton* pressed = q.ask();
    PermanentDeleteAnswer answer;
    answer.applyToAll = q.applyToAll->isChecked();
    answer.action = pressed == remove ? PermanentDeleteAction::Delete
                    : pressed == skip ? PermanentDeleteAction::Skip
                                      : PermanentDeleteAction::Cancel;
    return answer;
}

void ProgressOperationUi::messageDialog(const QString& text) {
    if (windowGone()) {
        return;
    }
    QMessageBox box(QMessageBox::Warning, nounOf(kind_, texts_), text, QMessageBox::Ok,
                    questionParent());
    box.setObjectName(QStringLiteral("operationMessage"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void ProgressOperationUi::failuresDialog(const std::vector<OperationFailure>& failures) {
    if (windowGone()) {
        return;
    }
    QDialog dialog(questionParent());
    dialog.setObjectName(QStringLiteral("operationFailures"));
    dialog.setWindowTitle(texts_.text("%1: errors").arg(nounOf(kind_, texts_)));
    dialog.resize(640, 320);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(plainLabel(
        failures.size() == 1 ? texts_.text("1 item could not be processed:")
                             : texts_.text("%1 items could not be processed:").arg(failures.size()),
        &dialog));
    auto* list = new QTreeWidget(&dialog);
    list->setObjectName(QStringLiteral("failureList"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({texts_.text("Item"), texts_.text("Reason")});
    for (const OperationFailure& failure : failures) {
        auto* row = new QTreeWidgetItem(list, {failure.path, failure.reason});
        row->setToolTip(0, failure.path);
    }
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setStretchLastSection(false);
    list->resizeColumnToContents(1);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
}

} // namespace platform
