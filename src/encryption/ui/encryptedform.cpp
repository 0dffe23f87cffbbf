#include "encryption/ui/encryptedform.h"

#include "encryption/encryptionprompts.h"
#include "encryption/encryptionrun.h"
#include "encryption/passwordrules.h"
#include "encryption/ui/passwordpanel.h"
#include "platform/dialogs.h"
#include "platform/joblist.h"
#include "platform/texts.h"
#include "platform/ui/commandbutton.h"
#include "platform/ui/runwindowview.h"
#include "settings/languagetable.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace {

// A window title has one line.
QString oneLine(const QString& text) {
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return line.simplified();
}

} // namespace

TEcryptedForm::TEcryptedForm(const encryption::EncryptionList& list, const LanguageTable& language,
                             bool english, platform::Dialogs& dialogs, platform::JobList& jobs,
                             QWidget* parent)
    : QDialog(parent), list_(list), language_(language), english_(english), dialogs_(dialogs),
      jobs_(jobs) {
    buildWidgets();
    applyTexts();
    listBox_->addItems(list_.paths());
}

TEcryptedForm::~TEcryptedForm() {
    // A run still going leaves the file in progress unchanged and touches no other.
    if (job_) {
        job_->requestStop();
    }
}

QString TEcryptedForm::text(int line, const QString& builtIn) const {
    return language_.isLoaded() ? language_.text(line) : builtIn;
}

QString TEcryptedForm::startFolder() const {
    return list_.paths().isEmpty() ? QString() : QFileInfo(list_.paths().first()).path();
}

void TEcryptedForm::buildWidgets() {
    listBox_ = new QListWidget(this);
    listBox_->setSelectionMode(QAbstractItemView::SingleSelection);
    fileNameLabel_ = new QLabel(this);
    fileNameLabel_->setTextFormat(Qt::PlainText);
    // A long path must not widen the window.
    fileNameLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Label1 = new QLabel(this);
    Label1->setTextFormat(Qt::PlainText);
    progressBar_ = new QProgressBar(this);
    progressBar_->setTextVisible(false);
    progressBar_->setRange(0, 1);
    gauge_ = new QProgressBar(this);
    gauge_->setRange(0, 1);
    gauge_->setValue(0);

    PasswordPanel::Options options;
    options.repeat = true;
    options.english = english_;
    password_ =
        new PasswordPanel(*this, language_, dialogs_, options, [this] { return startFolder(); });

    encryptButton_ = platform::commandButton(*this, "encryptButton");
    decryptButton_ = platform::commandButton(*this, "decryptButton");
    stopButton_ = platform::commandButton(*this, "stopButton");
    closeButton_ = platform::commandButton(*this, "closeButton");
    encryptButton_->setEnabled(false);
    decryptButton_->setEnabled(false);
    stopButton_->setEnabled(false);

    password_->layOut(*this, {listBox_, fileNameLabel_, progressBar_, gauge_, Label1},
                      {encryptButton_, decryptButton_, stopButton_}, closeButton_);
    resize(720, 420);

    connect(password_->edit(), &QLineEdit::textChanged, this, &TEcryptedForm::applyPasswordRule);
    connect(encryptButton_, &QPushButton::clicked, this, &TEcryptedForm::EncryptClick);
    connect(decryptButton_, &QPushButton::clicked, this, &TEcryptedForm::DecryptClick);
    connect(stopButton_, &QPushButton::clicked, this, &TEcryptedForm::StopClick);
    connect(closeButton_, &QPushButton::clicked, this, [this] { close(); });
}

void TEcryptedForm::applyTexts() {
    closeButton_->setText(text(30, QStringLiteral("Bezárás")));
    encryptButton_->setText(text(182, QStringLiteral("Titkosítás")));
    decryptButton_->setText(text(183, QStringLiteral("Visszafejtés")));
    stopButton_->setText(platform::Texts(english_).text("Stop"));
    Label1->clear();
    fileNameLabel_->clear();
}

void TEcryptedForm::applyPasswordRule() {
    const encryption::PasswordRules::Buttons now = encryption::PasswordRules::afterKeyRelease(
        password_->password(),
        {encryptButton_->isEnabled(), decryptButton_->isEnabled(), stopButton_->isEnabled()});
    // During a run Stop stays available and no second run can be started.
    encryptButton_->setEnabled(now.encrypt && Vegzett);
    decryptButton_->setEnabled(now.decrypt && Vegzett);
    stopButton_->setEnabled(now.stop || !Vegzett);
}

void TEcryptedForm::EncryptClick() {
    run(false);
}

void TEcryptedForm::DecryptClick() {
    run(true);
}

void TEcryptedForm::run(bool decrypting) {
    if (password_->password().isEmpty() || !Vegzett) {
        return;
    }
    Stop = false;
    gauge_->setValue(0);
    // The caption takes the confirmation question while it is asked.
    const auto captionBeforeQuestion = [this] {
        setWindowTitle(oneLine(
            encryption::EncryptionPrompts::confirmation(int(list_.paths().size()), english_)));
    };
    if (decrypting || password_->repeated() == password_->password()) {
        captionBeforeQuestion();
    }

    encryption::EncryptionRun::Request request;
    request.paths = list_.paths();
    request.decrypting = decrypting;
    request.password = password_->password();
    request.repeated = password_->repeated();
    request.english = english_;
    platform::RunWindowView::Controls controls;
    controls.list = listBox_;
    controls.name = fileNameLabel_;
    controls.bar = progressBar_;
    controls.gauge = gauge_;
    controls.done = [this](int index, const QString& failure) { fileDone(index, failure); };
    auto view =
        std::make_shared<platform::RunWindowView>(*this, dialogs_, std::move(controls), nullptr);
    auto encryptionRun = std::make_shared<encryption::EncryptionRun>(std::move(request), *view);
    if (encryptionRun->confirm() != encryption::EncryptionRun::Confirmation::Go) {
        return;
    }

    auto summary = std::make_shared<encryption::EncryptionSummary>();
    auto job = encryption::EncryptionRun::job(std::move(encryptionRun), std::move(view), summary);
    connect(job.get(), &platform::Job::finished, this, [this, summary] { runEnded(*summary); });
    Vegzett = false;
    applyPasswordRule();
    job_ = jobs_.start(std::move(job));
}

void TEcryptedForm::fileDone(int index, const QString& failure) {
    progressBar_->setValue(0);
    if (!failure.isEmpty()) {
        setWindowTitle(failure);
    }
    Label1->setText(text(187, QStringLiteral("Fájl kész")));
    if (index >= 0 && index < list_.paths().size()) {
        Q_EMIT fileFinished(list_.paths()[index]);
    }
}

void TEcryptedForm::runEnded(const encryption::EncryptionSummary& summary) {
    Vegzett = true;
    applyPasswordRule();

    const QString done = text(186, QStringLiteral("Kész"));
    Label1->setText(done);
    fileNameLabel_->clear();
    progressBar_->setValue(0);
    const QString report = summary.report(done, english_);
    // A window closed during the run says nothing more unless something went wrong.
    if (isVisible() || report != done) {
        dialogs_.message(report,
                         report == done ? platform::MessageIcon::Information
                                        : platform::MessageIcon::Warning,
                         platform::Ok);
    }
    Q_EMIT runFinished();
}

void TEcryptedForm::StopClick() {
    if (dialogs_.message(encryption::EncryptionPrompts::stopWarning(english_),
                         platform::MessageIcon::Warning,
                         platform::Ok | platform::Cancel) != platform::Ok) {
        return;
    }
    dialogs_.message(text(161, LanguageTable::builtIn(161)), platform::MessageIcon::Information,
                     platform::Ok);
    Stop = true;
    if (job_) {
        job_->requestStop();
    }
}

void TEcryptedForm::GeneratePasswordClick() {
    password_->generate();
}

void TEcryptedForm::SavePasswordClick() {
    password_->save();
}

void TEcryptedForm::LoadPasswordClick() {
    password_->load();
}

void TEcryptedForm::closeEvent(QCloseEvent* event) {
    Stop = true;
    if (job_) {
        job_->requestStop();
    }
    QDialog::closeEvent(event);
}

void TEcryptedForm::reject() {
    Stop = true;
    if (job_) {
        job_->requestStop();
    }
    QDialog::reject();
}
