/*
 * Builds the widgets of the link question in one constructor: two read-only texts, an editable
 * name and a check box, above OK and Cancel, which do no more than accept or reject the dialog.
 */
#include "fileops/ui/linkdialog.h"

#include "platform/texts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

LinkDialog::LinkDialog(QWidget* parent)
    : QDialog(parent), target(new QLabel(this)), folder(new QLabel(this)),
      name(new QLineEdit(this)), hard(new QCheckBox(this)) {
    const platform::Texts texts = platform::Texts::current();
    setWindowTitle(texts.text("Make link"));
    for (QLabel* label : {target, folder}) {
        // Plain text, because a file name may hold characters such as < that QLabel could
        // otherwise take for markup.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    hard->setText(texts.text("&Hard link (a second name of the same file)"));
    auto* form = new QFormLayout;
    form->addRow(texts.text("Link to:"), target);
    form->addRow(texts.text("In:"), folder);
    form->addRow(texts.text("&Name:"), name);
    form->addRow(QString(), hard);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(520);
}
