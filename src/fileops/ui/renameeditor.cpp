#include "fileops/ui/renameeditor.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>

RenameEditor::RenameEditor(QWidget* parent) : QLineEdit(parent) {
    hide();
}

void RenameEditor::open(QAbstractItemView* list, int row, const QString& text) {
    list_ = list;
    setParent(list->viewport());
    const QModelIndex index = list->model()->index(row, 0);
    QRect rect = list->visualRect(index);
    rect.setWidth(std::max(rect.width(), list->viewport()->width() / 2));
    setGeometry(rect);
    setText(text);
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    setSelection(0, int(dot > 0 ? dot : text.size()));
    open_ = true;
    show();
    setFocus();
}

void RenameEditor::finish(bool accept) {
    if (!open_) {
        return;
    }
    open_ = false;
    hide();
    if (list_ != nullptr) {
        list_->setFocus();
    }
    if (accept) {
        Q_EMIT accepted(text());
    } else {
        Q_EMIT abandoned();
    }
}

void RenameEditor::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (text().isEmpty()) {
            // No name to give: Enter keeps the editor open, Esc leaves it.
            QApplication::beep();
            return;
        }
        finish(true);
        return;
    case Qt::Key_Escape:
        finish(false);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void RenameEditor::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The editor's own context menu takes the focus for a moment; anything else (a click on
    // another row, another window) takes the typed name, as Enter does. Only Esc abandons.
    if (event->reason() == Qt::PopupFocusReason) {
        return;
    }
    finish(!text().isEmpty());
}
