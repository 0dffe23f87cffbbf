#include "encryption/ui/encryptedform.h"

#include "crypto/digest.h"
#include "encryption/encryptionprompts.h"
#include "encryption/fileencryption.h"
#include "encryption/passwordgenerator.h"
#include "encryption/passwordrules.h"
#include "encryption/ui/passwordfilecommands.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/xattrcopy.h"
#include "settings/languagetable.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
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

TEcryptedForm::TEcryptedForm(const encryption::EncryptionList& list, const LanguageTable& language,
                             bool english, platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), list_(list), language_(language), english_(english), dialogs_(dialogs) {
    buildWidgets();
    applyTexts();
    listBox_->addItems(list_.paths());
}

TEcryptedForm::~TEcryptedForm() {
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

    auto* password = new QHBoxLayout;
    password->addWidget(passwordEdit_, 1);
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
        passwordEdit_->setEchoMode(passwordEdit_->echoMode() == QLineEdit::Password
                                       ? QLineEdit::Normal
                                       : QLineEdit::Password);
    });
    connect(encryptButton_, &QPushButton::clicked, this, &TEcryptedForm::EncryptClick);
    connect(decryptButton_, &QPushButton::clicked, this, &TEcryptedForm::DecryptClick);
    connect(stopButton_, &QPushButton::clicked, this, &TEcryptedForm::StopClick);
    connect(generateButton_, &QPushButton::clicked, this, &TEcryptedForm::GeneratePasswordClick);
    connect(saveButton_, &QPushButton::clicked, this, &TEcryptedForm::SavePasswordClick);
    connect(loadButton_, &QPushButton::clicked, this, &TEcryptedForm::LoadPasswordClick);
    connect(closeButton_, &QPushButton::clicked, this, [this] {
        Stop = true;
        close();
    });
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
    Stop = false;
    gaugeMaximum_ = list_.gaugeMaximum();
    gaugeScale_ = 1 + gaugeMaximum_ / INT_MAX;
    gauge_->setRange(0, int(std::max<std::int64_t>(1, gaugeMaximum_ / gaugeScale_)));
    gauge_->setValue(0);
    progressCounter_ = 0;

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
    encryption::FileEncryption encryption(key);
    wipeKey();
    // The stored attribute bits and other user attributes stay with the file.
    encryption.setMetadataCopy(platform::copyExtendedAttributes);

    Vegzett = false;
    applyPasswordRule();
    QStringList failures;
    const QStringList& paths = list_.paths();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        platform::pumpEvents();
        if (Stop) {
            break;
        }
        listBox_->setCurrentRow(int(i));
        fileNameLabel_->setText(paths[i]);
        const QString failure = transformFile(encryption, paths[i], decrypting);
        if (!failure.isEmpty()) {
            failures << failure;
        }
        Label1->setText(text(187, QStringLiteral("Fájl kész")));
        Q_EMIT fileFinished(paths[i]);
    }
    Vegzett = true;
    applyPasswordRule();

    const QString done = text(186, QStringLiteral("Kész"));
    Label1->setText(done);
    fileNameLabel_->clear();
    // The caption shows only the last failure: the closing box names every one.
    if (failures.isEmpty()) {
        dialogs_.message(done, platform::MessageIcon::Information, platform::Ok);
    } else {
        dialogs_.message(done + QStringLiteral("\r\r") + failures.join(QLatin1Char('\r')),
                         platform::MessageIcon::Warning, platform::Ok);
    }
}

QString TEcryptedForm::transformFile(encryption::FileEncryption& encryption, const QString& path,
                                     bool decrypting) {
    progressBar_->setRange(
        0, int(std::max<qint64>(1, std::min<qint64>(QFileInfo(path).size() / 64, INT_MAX))));
    progressBar_->setValue(0);
    const auto progress = [this](std::int64_t) { addProgress(); };
    const encryption::FileEncryption::Result result =
        decrypting ? encryption.DecryptFileInPlace(path, progress)
                   : encryption.EncryptFileInPlace(path, progress);
    progressBar_->setValue(0);
    if (result) {
        return {};
    }
    const QString failure =
        encryption::FileEncryption::failureCaption(path, result.reason, decrypting);
    setWindowTitle(failure);
    return failure;
}

// One piece of 8,192 bytes is 128 units of 64 bytes on both bars.
void TEcryptedForm::addProgress() {
    setClamped(progressBar_, std::int64_t(progressBar_->value()) + 128);
    progressCounter_ += 128;
    platform::pumpEvents();
    setClamped(gauge_, std::min(progressCounter_, gaugeMaximum_) / gaugeScale_);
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
}

void TEcryptedForm::GeneratePasswordClick() {
    passwordEdit_->clear();
    passwordEdit_->setText(encryption::PasswordGenerator::generate());
}

void TEcryptedForm::SavePasswordClick() {
    PasswordFileCommands(language_, dialogs_).save(passwordEdit_->text(), startFolder());
}

void TEcryptedForm::LoadPasswordClick() {
    if (const auto password = PasswordFileCommands(language_, dialogs_).load(startFolder())) {
        passwordEdit_->setText(*password);
    }
}

void TEcryptedForm::closeEvent(QCloseEvent* event) {
    Stop = true;
    QDialog::closeEvent(event);
}

void TEcryptedForm::reject() {
    Stop = true;
    QDialog::reject();
}

void TEcryptedForm::wipeKey() {
    for (QString* part : {&key, &key2, &key3, &key4}) {
        wipe(*part);
    }
}
