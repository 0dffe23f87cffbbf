#pragma once
// The attribute dialog: the item's icon, name, folder and date, the date and time to set, and
// the four attribute check boxes. It has no behaviour of its own: AttributeCommand fills it
// and reads it back.
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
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
};
