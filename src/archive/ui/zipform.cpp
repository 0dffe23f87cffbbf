#include "archive/ui/zipform.h"

#include "archive/ziprun.h"
#include "encryption/ui/passwordpanel.h"
#include "platform/dialogs.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/ui/commandbutton.h"
#include "platform/ui/progressoperationui.h"
#include "platform/ui/runwindowview.h"
#include "settings/languagetable.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TZipForm::TZipForm(archive::ZipList list, const LanguageTable& language, platform::Dialogs& dialogs,
                   platform::JobList& jobs, QWidget* parent)
    : QDialog(parent), list_(std::move(list)), language_(language), dialogs_(dialogs), jobs_(jobs),
      questions_(std::make_shared<platform::ProgressOperationUi>(this)) {
    setWindowTitle(QStringLiteral("Tandrel Zip / UnZip"));
    buildWidgets();
    applyTexts();
    listBox_->addItems(list_.paths);
    // The list is only to look at; what the user types first is the password.
    password_->edit()->setFocus();
}

TZipForm::~TZipForm() = default;

QString TZipForm::text(int line, const QString& builtIn) const {
    return language_.isLoaded() ? language_.text(line) : builtIn;
}

QString TZipForm::startFolder() const {
    return list_.paths.isEmpty() ? QString() : QFileInfo(list_.paths.first()).path();
}

void TZipForm::buildWidgets() {
    listFrame_ = new QGroupBox(this);
    listBox_ = new QListWidget(listFrame_);
    listBox_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* frameLayout = new QVBoxLayout(listFrame_);
    frameLayout->addWidget(listBox_);

    nameLabel_ = new QLabel(this);
    nameLabel_->setTextFormat(Qt::PlainText);
    nameLabel_->setMinimumWidth(200);
    progressBar_ = new QProgressBar(this);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    gauge_ = new QProgressBar(this);
    gauge_->setRange(0, 100);
    gauge_->setValue(0);

    // Spaces allowed and no length limit beyond the field's own; no generated passwords.
    PasswordPanel::Options options;
    options.restricted = false;
    options.generator = false;
    password_ =
        new PasswordPanel(*this, language_, dialogs_, options, [this] { return startFolder(); });

    zipButton_ = platform::commandButton(*this, "zipButton");
    unzipButton_ = platform::commandButton(*this, "unzipButton");
    cancelButton_ = platform::commandButton(*this, "cancelButton");
    closeButton_ = platform::commandButton(*this, "closeButton");

    password_->layOut(*this, {listFrame_, nameLabel_, progressBar_, gauge_},
                      {zipButton_, unzipButton_, cancelButton_}, closeButton_);
    resize(720, 420);

    connect(zipButton_, &QPushButton::clicked, this, &TZipForm::ZipClick);
    connect(unzipButton_, &QPushButton::clicked, this, &TZipForm::UnZipClick);
    connect(cancelButton_, &QPushButton::clicked, this, &TZipForm::CancelClick);
    connect(closeButton_, &QPushButton::clicked, this, &TZipForm::close);
}

void TZipForm::applyTexts() {
    nameLabel_->clear();
    completion_ = text(186, QStringLiteral("Done"));
    listFrame_->setTitle(text(188, QStringLiteral("Fájlok")));
    cancelButton_->setText(text(46, QStringLiteral("Mégsem")));
    closeButton_->setText(text(83, QStringLiteral("Bezárás")));
    zipButton_->setText(text(174, QStringLiteral("Zip")));
    unzipButton_->setText(text(84, QStringLiteral("UnZip")));
}

void TZipForm::setRunButtons(bool enabled) {
    zipButton_->setEnabled(enabled);
    unzipButton_->setEnabled(enabled);
}

void TZipForm::ZipClick() {
    runWith(false);
}

void TZipForm::UnZipClick() {
    runWith(true);
}

void TZipForm::runWith(bool unpacking) {
    if (job_) {
        return;
    }
    setRunButtons(false);
    progressBar_->setValue(0);
    gauge_->setValue(0);
    platform::RunWindowView::Controls controls;
    controls.list = listBox_;
    controls.name = nameLabel_;
    controls.bar = progressBar_;
    controls.gauge = gauge_;
    auto view =
        std::make_shared<platform::RunWindowView>(*this, dialogs_, std::move(controls), questions_);
    auto job = archive::ZipRun::job(
        unpacking, [list = list_] { return list; }, password_->password(), std::move(view),
        list_.paths, startFolder());
    connect(job.get(), &platform::Job::finished, this, &TZipForm::runFinished);
    job_ = jobs_.start(std::move(job));
}

void TZipForm::runFinished(const platform::OperationResult& result) {
    job_.clear();
    if (result.cancelled) {
        // A stopped run ends quietly; its archive in progress was not put in place.
        progressBar_->setValue(0);
        gauge_->setValue(0);
        nameLabel_->clear();
    } else if (gauge_->value() < 100) {
        gauge_->setValue(100);
    }
    Q_EMIT panelsRefreshRequested();
    if (!result.failures.empty()) {
        dialogs_.message(archive::ZipRun::failureText(result.failures),
                         platform::MessageIcon::Warning, platform::Ok);
    } else if (!result.cancelled) {
        dialogs_.message(completion_, platform::MessageIcon::Information, platform::Ok);
    }
    setRunButtons(true);
}

void TZipForm::CancelClick() {
    // Zip and UnZip come back when the run has stopped, a block later.
    if (job_) {
        job_->requestStop();
    } else {
        setRunButtons(true);
    }
}

void TZipForm::SavePasswordClick() {
    password_->save();
}

void TZipForm::LoadPasswordClick() {
    password_->load();
}

void TZipForm::closeEvent(QCloseEvent* event) {
    if (job_) {
        job_->requestStop();
    }
    QDialog::closeEvent(event);
}

void TZipForm::reject() {
    if (job_) {
        job_->requestStop();
    }
    QDialog::reject();
}
