#include "checksum/ui/checksumform.h"

#include "checksum/checksumrun.h"
#include "checksum/checksumtype.h"
#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/openforwriting.h"
#include "platform/texts.h"
#include "settings/languagetable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char* const builtInCaption = "Ellenőrző összeg fájl létrehozása";

// Digest names for the hints.
const char* const digestNames[] = {"MD5",     "SHA-1",   "SHA-256",     "SHA-224",    "SHA-256",
                                   "SHA-384", "SHA-512", "SHA-512/224", "SHA-512/256"};

} // namespace

// Hands what the run shows, on its worker, to the window on the main thread. The window may
// be gone by then (closed during the run): each call looks first.
class TCheckSumForm::RunView : public checksum::ChecksumRunView {
public:
    explicit RunView(TCheckSumForm& form) : form_(&form), dialogs_(form.dialogs_) {}

    void showName(const QString& path) override {
        post([path](TCheckSumForm& form) { form.nameLabel_->setText(path); });
    }
    void showSize(const QString& text) override {
        post([text](TCheckSumForm& form) { form.sizeLabel_->setText(text); });
    }
    void setGauge(int files) override {
        post([files](TCheckSumForm& form) { form.gauge_->setValue(files); });
    }
    // The run waits until the box is answered, as it did on the window's thread.
    void warning(const QString& text) override {
        QMetaObject::invokeMethod(
            qApp,
            [form = form_, this, text] {
                if (!form.isNull()) {
                    dialogs_.message(text, platform::MessageIcon::Warning, platform::Ok);
                }
            },
            Qt::BlockingQueuedConnection);
    }

private:
    template <typename F> void post(F change) {
        QMetaObject::invokeMethod(
            qApp,
            [form = form_, change = std::move(change)] {
                if (!form.isNull()) {
                    change(*form);
                }
            },
            Qt::QueuedConnection);
    }

    QPointer<TCheckSumForm> form_;
    platform::Dialogs& dialogs_;
};

struct TCheckSumForm::Shared {
    Shared(TCheckSumForm& form, const QString& folder, const QStringList& files)
        : view(form), run(folder, files, view, platform::openForWritingElsewhere) {}
    RunView view;
    checksum::ChecksumRun run;
};

TCheckSumForm::TCheckSumForm(const QString& folder, const QStringList& files,
                             const LanguageTable& language, platform::Dialogs& dialogs,
                             platform::JobList& jobs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), language_(language), jobs_(jobs),
      shared_(std::make_shared<Shared>(*this, folder, files)) {
    buildWidgets();
    gauge_->setRange(0, shared_->run.fileCount());
    gauge_->setValue(0);
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    applyTexts(files.isEmpty() ? QString() : base + files.first());
}

TCheckSumForm::~TCheckSumForm() {
    // A run still going ends on its own after the current block.
    shared_->run.cancel();
}

QString TCheckSumForm::text(int line, const QString& builtIn) const {
    return language_.isLoaded() ? language_.text(line) : builtIn;
}

QRadioButton* TCheckSumForm::typeButton(int type) const {
    return qobject_cast<QRadioButton*>(types_->button(type));
}

int TCheckSumForm::type() const {
    return shared_->run.type();
}

void TCheckSumForm::buildWidgets() {
    typeGroup_ = new QGroupBox(this);
    types_ = new QButtonGroup(this);
    auto* grid = new QGridLayout(typeGroup_);
    const auto& all = checksum::checksumTypes();
    for (const checksum::ChecksumType& t : all) {
        auto* button = new QRadioButton(QString::fromLatin1(t.caption), typeGroup_);
        button->setToolTip(QString::fromLatin1(digestNames[t.type]) + QStringLiteral(", *") +
                           QString::fromLatin1(t.extension));
        types_->addButton(button, t.type);
        // Three columns of three, filled column by column.
        grid->addWidget(button, t.type % 3, t.type / 3);
    }
    types_->button(0)->setChecked(true);
    connect(types_, &QButtonGroup::idClicked, this, [this](int id) { shared_->run.setType(id); });

    nameLabel_ = new QLabel(this);
    nameLabel_->setTextFormat(Qt::PlainText);
    nameLabel_->setMinimumWidth(360);
    sizeLabel_ = new QLabel(this);
    sizeLabel_->setTextFormat(Qt::PlainText);
    gauge_ = new QProgressBar(this);

    startButton_ = new QPushButton(this);
    startButton_->setDefault(true);
    cancelButton_ = new QPushButton(this);
    cancelButton_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(startButton_);
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameLabel_);
    layout->addWidget(sizeLabel_);
    layout->addWidget(typeGroup_);
    layout->addWidget(gauge_);
    layout->addLayout(buttons);

    connect(startButton_, &QPushButton::clicked, this, &TCheckSumForm::StartClick);
    connect(cancelButton_, &QPushButton::clicked, this, &TCheckSumForm::CancelClick);
}

void TCheckSumForm::applyTexts(const QString& firstPath) {
    const QString caption = text(97, QString::fromUtf8(builtInCaption));
    setWindowTitle(caption);
    typeGroup_->setTitle(caption);
    cancelButton_->setText(text(118, QStringLiteral("Mégsem")));
    startButton_->setText(text(117, QStringLiteral("Indítás")));
    if (language_.isLoaded()) {
        shared_->run.setSizePieces(language_.text(55), language_.text(194));
    }
    nameLabel_->setText(firstPath);
    if (firstPath.isEmpty()) {
        return;
    }
    // The folder may be on a mount that does not answer: the window opens without the size,
    // which comes when the drive answers.
    const auto shared = shared_;
    platform::DeadlineCall::of(*this, QStringLiteral("size"))
        .start<QString>(
            firstPath,
            [shared, firstPath] { return shared->run.sizeText(firstPath); },
            [this](const std::optional<QString>& size) {
                sizeLabel_->setText(size ? *size
                                         : platform::Texts::current().text(
                                               "(the drive does not answer)"));
            });
}

void TCheckSumForm::StartClick() {
    if (running()) {
        return;
    }
    startButton_->setEnabled(false);
    typeGroup_->setEnabled(false);
    setWindowTitle(platform::Texts::current().text(" Working..."));
    const auto shared = shared_;
    QStringList paths;
    for (const QString& name : shared->run.files()) {
        paths.append(shared->run.folder() + name);
    }
    auto job =
        std::make_unique<platform::Job>(platform::JobKind::Checksum, paths, shared->run.folder(),
                                        [shared](const platform::StopToken&) {
                                            platform::OperationResult result;
                                            result.aborted = !shared->run.start();
                                            result.cancelled = shared->run.stopped();
                                            return result;
                                        });
    shared->run.setStopToken(job->stopToken());
    connect(job.get(), &platform::Job::finished, this,
            [this](const platform::OperationResult& result) { runEnded(!result.aborted); });
    job_ = jobs_.start(std::move(job));
}

void TCheckSumForm::runEnded(bool wentThrough) {
    if (wentThrough) {
        Q_EMIT panelRefreshRequested();
    }
    accept();
}

void TCheckSumForm::CancelClick() {
    close();
}

void TCheckSumForm::closeEvent(QCloseEvent* event) {
    shared_->run.cancel();
    QDialog::closeEvent(event);
}

void TCheckSumForm::reject() {
    shared_->run.cancel();
    QDialog::reject();
}
