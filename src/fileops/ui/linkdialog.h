#pragma once
// The link question of Ctrl+Shift+F5: what the link leads to, its name (with the other
// panel's folder it goes into) to edit, and whether it is a hard link. No behaviour of its own:
// LinkCommand fills it and reads it back.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

class LinkDialog : public QDialog {
    Q_OBJECT
public:
    explicit LinkDialog(QWidget* parent = nullptr);

    QLabel* target;  // "Link to: /a/b/item"
    QLabel* folder;  // "In: /c/d/"
    QLineEdit* name; // the link's name
    QCheckBox* hard; // a hard link instead of a symbolic one
};
