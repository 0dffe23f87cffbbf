#include "encryption/ui/passwordpanel.h"

#include "encryption/encryptionprompts.h"
#include "encryption/passwordgenerator.h"
#include "encryption/passwordrules.h"
#include "encryption/ui/passwordfilecommands.h"
#include "platform/ui/commandbutton.h"
#include "settings/languagetable.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <algorithm>

namespace {

// No space character and at most the maximum length; pasted text loses its spaces instead
// of being refused as a whole.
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

} // namespace

PasswordPanel::PasswordPanel(QWidget& window, const LanguageTable& language,
                             platform::Dialogs& dialogs, Options options,
                             std::function<QString()> startFolder)
    : QObject(&window), language_(language), dialogs_(dialogs), options_(options),
      startFolder_(std::move(startFolder)) {
    edit_ = makeField(window);
    edit_->setObjectName(QStringLiteral("PasswordEdit"));
    edit_->setMinimumWidth(260);
    if (options_.repeat) {
        repeatEdit_ = makeField(window);
        repeatEdit_->setObjectName(QStringLiteral("repeatEdit"));
        repeatLabel_ =
            new QLabel(encryption::EncryptionPrompts::repeatLabel(options_.english), &window);
        repeatLabel_->setBuddy(repeatEdit_);
    }
    showButton_ = platform::commandButton(window, "ShowPasswordButton");
    generateButton_ = platform::commandButton(window, "generateButton");
    saveButton_ = platform::commandButton(window, "saveButton");
    loadButton_ = platform::commandButton(window, "loadButton");

    // A button caption breaks lines at "\n".
    const QString show = text(184, QStringLiteral("Mutat")) + QLatin1Char('\n') +
                         text(185, QStringLiteral("Jelszót"));
    showButton_->setText(show);
    showButton_->setToolTip(show);
    generateButton_->setText(text(204, QStringLiteral("Jelszó generálása")));
    saveButton_->setText(text(202, QStringLiteral("Jelszó mentése")));
    loadButton_->setText(text(203, QStringLiteral("Jelszó betöltése")));

    connect(showButton_, &QPushButton::clicked, this, [this] {
        const QLineEdit::EchoMode mode =
            edit_->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password;
        edit_->setEchoMode(mode);
        if (repeatEdit_ != nullptr) {
            repeatEdit_->setEchoMode(mode);
        }
    });
    if (options_.generator) {
        connect(generateButton_, &QPushButton::clicked, this, &PasswordPanel::generate);
    } else {
        generateButton_->hide();
    }
    connect(saveButton_, &QPushButton::clicked, this, &PasswordPanel::save);
    connect(loadButton_, &QPushButton::clicked, this, &PasswordPanel::load);
}

QString PasswordPanel::text(int line, const QString& builtIn) const {
    return language_.isLoaded() ? language_.text(line) : builtIn;
}

QLineEdit* PasswordPanel::makeField(QWidget& window) const {
    auto* field = new QLineEdit(&window);
    field->setEchoMode(QLineEdit::Password);
    // Each hidden character shows as "*".
    field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    if (options_.restricted) {
        field->setMaxLength(encryption::PasswordRules::MaxLength);
        field->setValidator(new PasswordValidator(field));
    }
    return field;
}

QString PasswordPanel::password() const {
    return edit_->text();
}

QString PasswordPanel::repeated() const {
    return repeatEdit_ != nullptr ? repeatEdit_->text() : edit_->text();
}

QLayout* PasswordPanel::fieldsLayout() {
    auto* fields = new QGridLayout;
    fields->addWidget(edit_, 0, 0, 1, 2);
    if (repeatEdit_ != nullptr) {
        fields->addWidget(repeatLabel_, 1, 0);
        fields->addWidget(repeatEdit_, 1, 1);
    }
    fields->setColumnStretch(1, 1);
    auto* row = new QHBoxLayout;
    row->addLayout(fields, 1);
    row->addWidget(showButton_);
    return row;
}

void PasswordPanel::addButtons(QBoxLayout& column) const {
    for (QPushButton* b : {generateButton_, saveButton_, loadButton_}) {
        column.addWidget(b);
    }
}

void PasswordPanel::layOut(QWidget& window, const QList<QWidget*>& left,
                           const QList<QPushButton*>& commands, QPushButton* close) {
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : commands) {
        buttons->addWidget(b);
    }
    buttons->addSpacing(12);
    addButtons(*buttons);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* column = new QVBoxLayout;
    for (QWidget* w : left) {
        column->addWidget(w, w == left.first() ? 1 : 0);
    }
    column->addLayout(fieldsLayout());

    auto* layout = new QHBoxLayout(&window);
    layout->addLayout(column, 1);
    layout->addLayout(buttons);
}

void PasswordPanel::generate() {
    edit_->clear();
    const QString generated = encryption::PasswordGenerator::generate();
    edit_->setText(generated);
    if (repeatEdit_ != nullptr) {
        repeatEdit_->setText(generated);
    }
}

void PasswordPanel::save() {
    PasswordFileCommands(language_, dialogs_).save(*this, edit_->text(), startFolder_());
}

void PasswordPanel::load() {
    if (const auto loaded = PasswordFileCommands(language_, dialogs_).load(startFolder_())) {
        edit_->setText(*loaded);
        if (repeatEdit_ != nullptr) {
            repeatEdit_->setText(*loaded);
        }
    }
}
