#include "encryption/ui/encryptedform.h"

#include "crypto/digest.h"
#include "encryption/encryptionprompts.h"
#include "encryption/encryptionrun.h"
#include "encryption/fileencryption.h"
#include "encryption/passwordgenerator.h"
#include "encryption/passwordrules.h"
#include "encryption/ui/passwordfilecommands.h"
#include "platform/dialogs.h"
#include "platform/joblist.h"
#include "settings/languagetable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <atomic>
#include <climits>
#include <string_view>

namespace {

// The password field takes no space character and at most the maximum length; pasted text
// loses its spaces instead of being refused as a whole.
class PasswordValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        const QString filtered = encryption::PasswordRules::filtered(input);
        if (filtered != input) {
            const QString before = encryption::PasswordRules::filtered(input.left(pos));
            input = filtered;
            pos = int(std::min(before.size(), filtered.size()));
        }
        return Acceptable;
    }
};

// Overwrites a text's characters before it is released.
void wipe(QString& text) {
    text.fill(QChar(u'\0'));
    text.clear();
}

QString hexDigestOf(crypto::DigestType type, const QByteArray& utf8) {
    return QString::fromLatin1(
        crypto::hexDigest(type, std::string_view(utf8.constData(), std::size_t(utf8.size()))));
}

// A window title has one line.
QString oneLine(const QString& text) {
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return line.simplified();
}

void setClamped(QProgressBar* bar, std::int64_t value) {
    bar->setValue(int(std::clamp<std::int64_t>(value, bar->minimum(), bar->maximum())));
}

} // namespace

// What a run holds, shared between the window and the job's worker; the worker's last
// reference goes back to the main thread with the job's result.
struct TEcryptedForm::RunState {
    std::unique_ptr<encryption::FileEncryption> encryption;
    std::unique_ptr<RunView> view;
    std::unique_ptr<encryption::EncryptionRun> run;
    std::shared_ptr<encryption::EncryptionSummary> summary =
        std::make_shared<encryption::EncryptionSummary>();
    // Bytes done in the current file and in the whole run; the window reads them on a timer.
    std::atomic<std::int64_t> fileBytes{0};
    std::atomic<std::int64_t> runBytes{0};
};

// Hands what the run shows, on its worker, to the window on the main thread. The window may
// be gone by then (closed during the run): each call looks first.
class TEcryptedForm::RunView : public encryption::EncryptionRunView {
public:
    RunView(TEcryptedForm& form, RunState& state)
        : form_(&form), state_(state), dialogs_(form.dialogs_), english_(form.english_) {}

    void fileStarted(int index, const QString& path) override {
        state_.fileBytes = 0;
        const std::int64_t size = QFileInfo(path).size();
        QMetaObject::invokeMethod(
            qApp,
            [form = form_, index, path, size] {
                if (!form.isNull()) {
                    form->fileStarted(index, path, size);
                }
            },
            Qt::QueuedConnection);
    }
    void progress(std::int64_t bytes) override {
        state_.fileBytes += bytes;
        state_.runBytes += bytes;
    }
    void fileFinished(int, const QString& path, const QString& failure) override {
        QMetaObject::invokeMethod(
            qApp,
            [form = form_, path, failure] {
                if (!form.isNull()) {
                    form->fileDone(path, failure);
                }
            },
            Qt::BlockingQueuedConnection);
    }
    UncheckedAnswer askUnchecked(const QStringList& paths) override {
        UncheckedAnswer answer = UncheckedAnswer::Cancel;
        QMetaObject::invokeMethod(
            qApp,
            [this, form = form_, &paths, &answer] {
                if (form.isNull()) {
                    return;
                }
                switch (dialogs_.message(
                    encryption::EncryptionPrompts::uncheckedQuestion(paths, english_),
                    platform::MessageIcon::Warning,
                    platform::Yes | platform::No | platform::Cancel)) {
                case platform::Yes:
                    answer = UncheckedAnswer::Decrypt;
                    break;
                case platform::No:
                    answer = UncheckedAnswer::Skip;
                    break;
                default:
                    break;
                }
            },
            Qt::BlockingQueuedConnection);
        return answer;
    }

private:
    QPointer<TEcryptedForm> form_;
    RunState& state_;
    platform::Dialogs& dialogs_;
    bool english_;
};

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
    wipeKey();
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

    passwordEdit_ = new QLineEdit(this);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    // Each hidden character shows as "*".
    passwordEdit_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    passwordEdit_->setMaxLength(encryption::PasswordRules::MaxLength);
    passwordEdit_->setValidator(new PasswordValidator(passwordEdit_));
    passwordEdit_->setMinimumWidth(260);
    repeatEdit_ = new QLineEdit(this);
    repeatEdit_->setObjectName(QStringLiteral("repeatEdit"));
    repeatEdit_->setEchoMode(QLineEdit::Password);
    repeatEdit_->setStyleSheet(passwordEdit_->styleSheet());
    repeatEdit_->setMaxLength(encryption::PasswordRules::MaxLength);
    repeatEdit_->setValidator(new PasswordValidator(repeatEdit_));
    repeatLabel_ = new QLabel(this);
    repeatLabel_->setBuddy(repeatEdit_);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(50);
    connect(progressTimer_, &QTimer::timeout, this, &TEcryptedForm::showProgress);
    showPasswordButton_ = new QPushButton(this);
    showPasswordButton_->setAutoDefault(false);

    const auto makeButton = [this](const char* name) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        return button;
    };
    encryptButton_ = makeButton("encryptButton");
    decryptButton_ = makeButton("decryptButton");
    stopButton_ = makeButton("stopButton");
    generateButton_ = makeButton("generateButton");
    saveButton_ = makeButton("saveButton");
    loadButton_ = makeButton("loadButton");
    closeButton_ = makeButton("closeButton");
    encryptButton_->setEnabled(false);
    decryptButton_->setEnabled(false);
    stopButton_->setEnabled(false);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {encryptButton_, decryptButton_, stopButton_}) {
        buttons->addWidget(b);
    }
    buttons->addSpacing(12);
    for (QPushButton* b : {generateButton_, saveButton_, loadButton_}) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(closeButton_);

    auto* fields = new QGridLayout;
    fields->addWidget(passwordEdit_, 0, 0, 1, 2);
    fields->addWidget(repeatLabel_, 1, 0);
    fields->addWidget(repeatEdit_, 1, 1);
    fields->setColumnStretch(1, 1);
    auto* password = new QHBoxLayout;
    password->addLayout(fields, 1);
    password->addWidget(showPasswordButton_);

    auto* left = new QVBoxLayout;
    left->addWidget(listBox_, 1);
    left->addWidget(fileNameLabel_);
    left->addWidget(progressBar_);
    left->addWidget(gauge_);
    left->addWidget(Label1);
    left->addLayout(password);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(720, 420);

    connect(passwordEdit_, &QLineEdit::textChanged, this, &TEcryptedForm::applyPasswordRule);
    connect(showPasswordButton_, &QPushButton::clicked, this, [this] {
        const QLineEdit::EchoMode mode = passwordEdit_->echoMode() == QLineEdit::Password
                                             ? QLineEdit::Normal
                                             : QLineEdit::Password;
        passwordEdit_->setEchoMode(mode);
        repeatEdit_->setEchoMode(mode);
    });
    connect(encryptButton_, &QPushButton::clicked, this, &TEcryptedForm::EncryptClick);
    connect(decryptButton_, &QPushButton::clicked, this, &TEcryptedForm::DecryptClick);
    connect(stopButton_, &QPushButton::clicked, this, &TEcryptedForm::StopClick);
    connect(generateButton_, &QPushButton::clicked, this, &TEcryptedForm::GeneratePasswordClick);
    connect(saveButton_, &QPushButton::clicked, this, &TEcryptedForm::SavePasswordClick);
    connect(loadButton_, &QPushButton::clicked, this, &TEcryptedForm::LoadPasswordClick);
    connect(closeButton_, &QPushButton::clicked, this, [this] { close(); });
}

void TEcryptedForm::applyTexts() {
    closeButton_->setText(text(30, QStringLiteral("Bezárás")));
    encryptButton_->setText(text(182, QStringLiteral("Titkosítás")));
    decryptButton_->setText(text(183, QStringLiteral("Visszafejtés")));
    stopButton_->setText(QStringLiteral("Stop"));
    const QString show = text(184, QStringLiteral("Mutat")) + QLatin1Char('\n') +
                         text(185, QStringLiteral("Jelszót"));
    showPasswordButton_->setText(show);
    showPasswordButton_->setToolTip(show);
    generateButton_->setText(text(204, QStringLiteral("Jelszó generálása")));
    saveButton_->setText(text(202, QStringLiteral("Jelszó mentése")));
    loadButton_->setText(text(203, QStringLiteral("Jelszó betöltése")));
    repeatLabel_->setText(encryption::EncryptionPrompts::repeatLabel(english_));
    Label1->clear();
    fileNameLabel_->clear();
}

void TEcryptedForm::applyPasswordRule() {
    const encryption::PasswordRules::Buttons now = encryption::PasswordRules::afterKeyRelease(
        passwordEdit_->text(),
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
    const QString password = passwordEdit_->text();
    if (password.isEmpty() || !Vegzett) {
        return;
    }
    // A typing mistake in a new password would lock the files away for good.
    if (!decrypting && repeatEdit_->text() != password) {
        dialogs_.message(encryption::EncryptionPrompts::passwordsDiffer(english_),
                         platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    Stop = false;
    gaugeMaximum_ = list_.gaugeMaximum();
    gaugeScale_ = 1 + gaugeMaximum_ / INT_MAX;
    gauge_->setRange(0, int(std::max<std::int64_t>(1, gaugeMaximum_ / gaugeScale_)));
    gauge_->setValue(0);

    const QString question =
        encryption::EncryptionPrompts::confirmation(int(list_.paths().size()), english_);
    setWindowTitle(oneLine(question));
    if (dialogs_.message(question, platform::MessageIcon::Warning,
                         platform::Ok | platform::Cancel) != platform::Ok) {
        return;
    }

    QByteArray utf8 = password.toUtf8();
    key2 = hexDigestOf(crypto::DigestType::SHA512, utf8);
    key3 = hexDigestOf(crypto::DigestType::SHA256, utf8);
    key4 = hexDigestOf(crypto::DigestType::SHA512_224, utf8);
    utf8.fill('\0');
    key = key2 + key3 + key4;
    auto state = std::make_shared<RunState>();
    state->encryption = encryption::FileEncryption::forWindow(key);
    wipeKey();
    state->view = std::make_unique<RunView>(*this, *state);
    state->run = std::make_unique<encryption::EncryptionRun>(list_.paths(), decrypting,
                                                             *state->encryption, *state->view);

    auto job = std::make_unique<platform::Job>(platform::JobKind::Encrypt, list_.paths(), QString(),
                                               [state](const platform::StopToken& stop) {
                                                   *state->summary = state->run->run(stop);
                                                   platform::OperationResult result;
                                                   result.cancelled = state->summary->stopped;
                                                   result.aborted = !state->summary->wentThrough();
                                                   return result;
                                               });
    state->encryption->setStopToken(job->stopToken());
    connect(job.get(), &platform::Job::finished, this,
            [this, summary = state->summary] { runEnded(*summary); });
    state_ = state;
    Vegzett = false;
    applyPasswordRule();
    progressTimer_->start();
    job_ = jobs_.start(std::move(job));
}

void TEcryptedForm::fileStarted(int index, const QString& path, std::int64_t size) {
    listBox_->setCurrentRow(index);
    fileNameLabel_->setText(path);
    fileUnits_ = std::max<std::int64_t>(1, std::min<std::int64_t>(size / 64, INT_MAX));
    progressBar_->setRange(0, int(fileUnits_));
    progressBar_->setValue(0);
}

void TEcryptedForm::fileDone(const QString& path, const QString& failure) {
    showProgress();
    progressBar_->setValue(0);
    if (!failure.isEmpty()) {
        setWindowTitle(failure);
    }
    Label1->setText(text(187, QStringLiteral("Fájl kész")));
    Q_EMIT fileFinished(path);
}

// The bars count in units of 64 bytes.
void TEcryptedForm::showProgress() {
    if (!state_) {
        return;
    }
    setClamped(progressBar_, state_->fileBytes / 64);
    setClamped(gauge_, std::min<std::int64_t>(state_->runBytes / 64, gaugeMaximum_) / gaugeScale_);
}

void TEcryptedForm::runEnded(const encryption::EncryptionSummary& summary) {
    showProgress();
    progressTimer_->stop();
    state_.reset();
    Vegzett = true;
    applyPasswordRule();

    const QString done = text(186, QStringLiteral("Kész"));
    Label1->setText(done);
    fileNameLabel_->clear();
    progressBar_->setValue(0);
    QString report = done;
    if (!summary.failures.isEmpty()) {
        report += QStringLiteral("\r\r") + summary.failures.join(QLatin1Char('\r'));
    }
    if (!summary.uncheckedSkipped.isEmpty()) {
        report += QStringLiteral("\r\r") +
                  encryption::EncryptionPrompts::uncheckedSkipped(english_) + QLatin1Char('\r') +
                  summary.uncheckedSkipped.join(QLatin1Char('\r'));
    }
    if (!summary.notFullyProtected.isEmpty()) {
        report += QStringLiteral("\r\r") +
                  encryption::EncryptionPrompts::notFullyProtected(english_) + QLatin1Char('\r') +
                  summary.notFullyProtected.join(QLatin1Char('\r'));
    }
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

// A generated or loaded password is not typed: both fields take it.
void TEcryptedForm::GeneratePasswordClick() {
    passwordEdit_->clear();
    const QString password = encryption::PasswordGenerator::generate();
    passwordEdit_->setText(password);
    repeatEdit_->setText(password);
}

void TEcryptedForm::SavePasswordClick() {
    PasswordFileCommands(language_, dialogs_).save(passwordEdit_->text(), startFolder());
}

void TEcryptedForm::LoadPasswordClick() {
    if (const auto password = PasswordFileCommands(language_, dialogs_).load(startFolder())) {
        passwordEdit_->setText(*password);
        repeatEdit_->setText(*password);
    }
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

void TEcryptedForm::wipeKey() {
    for (QString* part : {&key, &key2, &key3, &key4}) {
        wipe(*part);
    }
}
