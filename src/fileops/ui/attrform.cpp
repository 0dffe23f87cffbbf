#include "fileops/ui/attrform.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TAttrForm::TAttrForm(QWidget* parent)
    : QDialog(parent), FileIconImage(new QLabel(this)), FileDirName(new QLabel(this)),
      FilePathName(new QLabel(this)), ChangeDate(new QLabel(this)),
      DateCheckBox(new QCheckBox(QStringLiteral("Dátum és Idő módosítása"), this)),
      DatePicker(new QDateEdit(this)), TimePicker(new QTimeEdit(this)),
      GroupBox1(new QGroupBox(QStringLiteral("Attribútumok"), this)),
      Archive(new QCheckBox(QStringLiteral("&Archív"), GroupBox1)),
      ReadOnly(new QCheckBox(QStringLiteral("&Csak olvasható"), GroupBox1)),
      System(new QCheckBox(QStringLiteral("&Rendszer"), GroupBox1)),
      Hidden(new QCheckBox(QStringLiteral("&Rejtett"), GroupBox1)),
      EnycryptedL(new QLabel(QStringLiteral("Enycrypted"), GroupBox1)),
      OKBtn(new QPushButton(QStringLiteral("OK"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Mégsem"), this)) {
    setWindowTitle(QStringLiteral("Attribútumok módosítása"));
    setFixedSize(486, 298);
    FileIconImage->setFixedSize(32, 32);
    DatePicker->setCalendarPopup(true);
    TimePicker->setDisplayFormat(QStringLiteral("HH:mm:ss"));

    auto* head = new QGridLayout;
    head->addWidget(FileIconImage, 0, 0, 3, 1, Qt::AlignTop);
    head->addWidget(FileDirName, 0, 1);
    head->addWidget(FilePathName, 1, 1);
    head->addWidget(ChangeDate, 2, 1);
    head->setColumnStretch(1, 1);

    auto* date = new QHBoxLayout;
    date->addWidget(DateCheckBox);
    date->addWidget(DatePicker);
    date->addWidget(TimePicker);
    date->addStretch(1);

    auto* group = new QGridLayout(GroupBox1);
    group->addWidget(Archive, 0, 0);
    group->addWidget(ReadOnly, 0, 1);
    group->addWidget(System, 1, 0);
    group->addWidget(Hidden, 1, 1);
    group->addWidget(EnycryptedL, 2, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(date);
    layout->addWidget(GroupBox1);
    layout->addStretch(1);
    layout->addLayout(buttons);
}
