/*
 * Builds the pack dialog and keeps its fields consistent with each other. A change of format goes
 * through formatChosen(), which adapts the name, the level and the password fields and ends in
 * updateState(); edits of the name or the passwords and the check box go to updateState()
 * directly, which decides whether OK can be pressed. The format shown last is remembered in
 * shown_, so that the name's extension can follow the next choice. request() only reads the
 * widgets and checks nothing itself.
 */
#include "archivefs/ui/packform.h"

#include "platform/texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace archivefs {

PackForm::PackForm(const QString& folder, const QStringList& names, const QString& destination,
                   QWidget* parent)
    : QDialog(parent), summary(new QLabel(this)), name(new QLineEdit(this)),
      format(new QComboBox(this)), level(new QSpinBox(this)), password(new QLineEdit(this)),
      passwordAgain(new QLineEdit(this)), encryption(new QComboBox(this)),
      onePerItem(new QCheckBox(this)), folder_(folder), names_(names), destination_(destination) {
    const platform::Texts texts = platform::Texts::current();
    setWindowTitle(texts.text("Pack"));
    setObjectName(QStringLiteral("PackForm"));
    // File names may contain what looks like markup; as plain text they are shown as they are.
    summary->setTextFormat(Qt::PlainText);
    summary->setText((names.size() == 1 ? texts.text("Pack \"%1\" into:").arg(names.front())
                                        : texts.text("Pack %1 items into:").arg(names.size())) +
                     QLatin1Char('\n') + destination);
    for (const PackFormat f : ArchivePacker::formats()) {
        // The enum value travels as the item's data, where chosenFormat() reads it back, so the
        // order of the list is free to change.
        format->addItem(ArchivePacker::extension(f).mid(1), int(f));
    }
    name->setText(ArchivePacker::proposedName(folder, names, PackFormat::Zip));
    // The name without its extension is what one usually changes.
    name->setSelection(0,
                       int(name->text().size() - ArchivePacker::extension(PackFormat::Zip).size()));
    for (QLineEdit* edit : {password, passwordAgain}) {
        edit->setEchoMode(QLineEdit::Password);
    }
    encryption->addItem(texts.text("AES-256"));
    encryption->addItem(texts.text("Traditional zip encryption"));
    onePerItem->setText(texts.text("&One archive per item"));

    auto* form = new QFormLayout;
    form->addRow(summary);
    form->addRow(texts.text("Archive &name:"), name);
    form->addRow(QString(), onePerItem);
    form->addRow(texts.text("&Format:"), format);
    form->addRow(texts.text("Compression &level:"), level);
    form->addRow(texts.text("&Password (optional):"), password);
    form->addRow(texts.text("Password &again:"), passwordAgain);
    form->addRow(texts.text("&Encryption:"), encryption);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(520);

    // Connected after the widgets are filled, so that no slot runs on a half-built form;
    // updateState() needs ok_ to be set.
    connect(format, &QComboBox::currentIndexChanged, this, &PackForm::formatChosen);
    for (QLineEdit* edit : {name, password, passwordAgain}) {
        connect(edit, &QLineEdit::textChanged, this, &PackForm::updateState);
    }
    connect(onePerItem, &QCheckBox::toggled, this, &PackForm::updateState);
    // Filling the list came before the connection, so the first format's level range and password
    // state are set by this call.
    formatChosen();
}

PackFormat PackForm::chosenFormat() const {
    return PackFormat(format->currentData().toInt());
}

void PackForm::formatChosen() {
    const PackFormat chosen = chosenFormat();
    // A name that withExtension() leaves alone for the previous format still carries that format's
    // extension and follows the change; one with another ending stays as typed. shown_ must
    // therefore be updated only after this test.
    if (name->text() == ArchivePacker::withExtension(name->text(), shown_) ||
        name->text().isEmpty()) {
        name->setText(ArchivePacker::withExtension(name->text(), chosen));
    }
    shown_ = chosen;
    const ArchivePacker::Levels levels = ArchivePacker::levels(chosen);
    level->setRange(levels.lowest, levels.highest);
    // Each format has its own scale, so a level chosen before is not carried over.
    level->setValue(levels.standard);
    const bool takesPassword = ArchivePacker::takesPassword(chosen);
    password->setEnabled(takesPassword);
    passwordAgain->setEnabled(takesPassword);
    // Two different passwords left in disabled fields would keep OK disabled with no way to
    // correct them.
    if (!takesPassword) {
        password->clear();
        passwordAgain->clear();
    }
    const platform::Texts texts = platform::Texts::current();
    password->setToolTip(takesPassword ? QString()
                         : chosen == PackFormat::SevenZip
                             ? texts.text("7-Zip (the 7zip package) is not installed.")
                             : texts.text("tar archives take no password."));
    // The choice stays in the disabled box and is there again when zip is chosen anew.
    encryption->setEnabled(chosen == PackFormat::Zip);
    updateState();
}

void PackForm::updateState() {
    name->setEnabled(!onePerItem->isChecked());
    // With one archive per item the name field is disabled, so what it holds must not block OK.
    const bool nameOk = onePerItem->isChecked() || ArchivePacker::validName(name->text());
    const bool passwordsMatch = password->text() == passwordAgain->text();
    passwordAgain->setToolTip(
        passwordsMatch ? QString() : platform::Texts::current().text("The two passwords differ."));
    ok_->setEnabled(nameOk && passwordsMatch);
}

PackRequest PackForm::request() const {
    PackRequest r;
    r.folder = folder_;
    r.names = names_;
    r.destination = destination_;
    r.archiveName = name->text();
    r.format = chosenFormat();
    r.level = level->value();
    // An empty password field means no password at all, not an empty password.
    if (password->isEnabled() && !password->text().isEmpty()) {
        r.password = password->text();
    }
    // Relies on AES-256 being added first in the constructor. It is filled in for the other
    // formats too.
    r.zipAes = encryption->currentIndex() == 0;
    r.onePerItem = onePerItem->isChecked();
    return r;
}

} // namespace archivefs
