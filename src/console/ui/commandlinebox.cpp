/*
 * Holds one text that is either an echo or the user's command, told apart by composed_: echo
 * writes only while it is false, and typing, picking, inserting or showing a command sets it.
 * setEditText does not emit textEdited, so an echo leaves the flag alone.
 */
#include "console/ui/commandlinebox.h"

#include <QLineEdit>

CommandLineBox::CommandLineBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        composed_ = !text.isEmpty();
        Q_EMIT edited();
    });
    connect(this, &QComboBox::textActivated, this, [this](const QString& text) {
        composed_ = !text.isEmpty();
        Q_EMIT edited();
    });
}

void CommandLineBox::echo(const QString& text) {
    if (!composed_) {
        setEditText(text);
    }
}

void CommandLineBox::insert(const QString& word) {
    QLineEdit* edit = lineEdit();
    if (!composed_) {
        edit->clear();
    } else if (!hasFocus() || edit->hasSelectedText()) {
        // end(false) drops a selection, which insert would otherwise replace.
        edit->end(false);
    }
    // With the cursor after "ls", the word "a" goes in as " a ".
    QString text = word;
    const QString before = edit->text().left(edit->cursorPosition());
    if (!before.isEmpty() && !before.endsWith(QLatin1Char(' '))) {
        text.prepend(QLatin1Char(' '));
    }
    const QString after = edit->text().mid(edit->cursorPosition());
    if (!after.startsWith(QLatin1Char(' '))) {
        text.append(QLatin1Char(' '));
    }
    edit->insert(text);
    composed_ = true;
    // Not as Tab gives it, which would select the whole command.
    setFocus(Qt::OtherFocusReason);
}

void CommandLineBox::showCommand(const QString& command) {
    setEditText(command);
    lineEdit()->end(false);
    composed_ = !command.isEmpty();
    setFocus(Qt::OtherFocusReason);
}

void CommandLineBox::setHistory(const QStringList& entries) {
    const QString text = currentText();
    // The old history and its separator stand first, so removing item 0 repeatedly leaves the
    // list's items.
    for (int i = 0; i < historyCount_ + (separator_ ? 1 : 0); ++i) {
        removeItem(0);
    }
    insertItems(0, entries);
    historyCount_ = int(entries.size());
    // A separator between the history and the list's items, when both have some.
    separator_ = historyCount_ > 0 && count() > historyCount_;
    if (separator_) {
        insertSeparator(historyCount_);
    }
    // Changing the items can change the edit text, so it is put back.
    setEditText(text);
}
