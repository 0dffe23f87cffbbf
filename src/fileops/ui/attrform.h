#pragma once
// The attribute dialog: the item's icon, name, folder and date, the date and time to set, the
// four attribute check boxes, and beside them the Unix permissions (read, write and execute for
// owner, group and others), the owner and the group, and for a folder whether everything inside
// gets the same. It has no behaviour of its own: AttributeCommand fills it and reads it back.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

class TAttrForm : public QDialog {
    Q_OBJECT
public:
    explicit TAttrForm(QWidget* parent = nullptr);

    QLabel* FileIconImage;
    QLabel* FileDirName;
    QLabel* FilePathName;
    QLabel* ChangeDate;
    QCheckBox* DateCheckBox;
    QDateEdit* DatePicker;
    QTimeEdit* TimePicker;
    QGroupBox* GroupBox1;
    QCheckBox* Archive;
    QCheckBox* ReadOnly;
    QCheckBox* System;
    QCheckBox* Hidden;
    QLabel* EnycryptedL;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // The permissions: Permission[who][what], who 0 owner, 1 group, 2 others; what 0 read,
    // 1 write, 2 execute.
    QGroupBox* PermissionsBox;
    QCheckBox* Permission[3][3];
    QLineEdit* ModeEdit; // the bits in octal, as chmod takes them; typing there sets the boxes
    QComboBox* OwnerBox;
    QComboBox* GroupBox;
    QCheckBox* RecursiveBox;

    // The nine bits the boxes show (0777), and setting them.
    unsigned permissions() const;
    void setPermissions(unsigned bits);
};
