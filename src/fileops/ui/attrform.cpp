#include "fileops/ui/attrform.h"

#include "platform/texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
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
      CancelBtn(new QPushButton(QStringLiteral("Mégsem"), this)),
      PermissionsBox(new QGroupBox(this)), Permission{}, ModeEdit(new QLineEdit(PermissionsBox)),
      OwnerBox(new QComboBox(PermissionsBox)), GroupBox(new QComboBox(PermissionsBox)),
      RecursiveBox(new QCheckBox(PermissionsBox)) {
    setWindowTitle(QStringLiteral("Attribútumok módosítása"));
    // The designed size, with room below for the permissions.
    setFixedSize(486, 298 + 160);
    FileIconImage->setFixedSize(32, 32);
    DatePicker->setCalendarPopup(true);
    // The program's own date form in both languages, as the listing shows it.
    DatePicker->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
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

    const platform::Texts texts = platform::Texts::current();
    PermissionsBox->setTitle(texts.text("Permissions"));
    auto* grid = new QGridLayout(PermissionsBox);
    const char* const who[] = {"Owner", "Group", "Others"};
    const char* const what[] = {"Read", "Write", "Execute"};
    for (int column = 0; column < 3; ++column) {
        grid->addWidget(new QLabel(texts.text(what[column]), PermissionsBox), 0, column + 1);
    }
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new QLabel(texts.text(who[row]), PermissionsBox), row + 1, 0);
        for (int column = 0; column < 3; ++column) {
            Permission[row][column] = new QCheckBox(PermissionsBox);
            Permission[row][column]->setAccessibleName(texts.text(who[row]) + QLatin1Char(' ') +
                                                       texts.text(what[column]));
            grid->addWidget(Permission[row][column], row + 1, column + 1);
            connect(Permission[row][column], &QCheckBox::toggled, this, [this] {
                if (!ModeEdit->hasFocus()) {
                    ModeEdit->setText(
                        QStringLiteral("%1").arg(permissions(), 3, 8, QLatin1Char('0')));
                }
            });
        }
    }
    auto* modeLabel = new QLabel(texts.text("&Mode:"), PermissionsBox);
    modeLabel->setBuddy(ModeEdit);
    ModeEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-7]{0,3}")), ModeEdit));
    ModeEdit->setMaximumWidth(60);
    connect(ModeEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const unsigned bits = text.toUInt(&ok, 8);
        if (ok && text.size() == 3) {
            for (int who = 0; who < 3; ++who) {
                for (int what = 0; what < 3; ++what) {
                    Permission[who][what]->setChecked(bits & (1u << (8 - (who * 3 + what))));
                }
            }
        }
    });
    grid->addWidget(modeLabel, 2, 5);
    grid->addWidget(ModeEdit, 2, 6, Qt::AlignLeft);
    grid->addWidget(new QLabel(texts.text("Owner:"), PermissionsBox), 0, 5);
    grid->addWidget(OwnerBox, 0, 6);
    grid->addWidget(new QLabel(texts.text("Group:"), PermissionsBox), 1, 5);
    grid->addWidget(GroupBox, 1, 6);
    RecursiveBox->setText(texts.text("Apply to everything &inside"));
    grid->addWidget(RecursiveBox, 4, 0, 1, 7);
    grid->setColumnStretch(6, 1);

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
    layout->addWidget(PermissionsBox);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

unsigned TAttrForm::permissions() const {
    unsigned bits = 0;
    for (int who = 0; who < 3; ++who) {
        for (int what = 0; what < 3; ++what) {
            if (Permission[who][what]->isChecked()) {
                bits |= 1u << (8 - (who * 3 + what));
            }
        }
    }
    return bits;
}

void TAttrForm::setPermissions(unsigned bits) {
    for (int who = 0; who < 3; ++who) {
        for (int what = 0; what < 3; ++what) {
            Permission[who][what]->setChecked(bits & (1u << (8 - (who * 3 + what))));
        }
    }
    ModeEdit->setText(QStringLiteral("%1").arg(permissions(), 3, 8, QLatin1Char('0')));
}
