#include "platform/ui/widgetdialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace platform {

namespace {

struct ButtonMapping {
    Button button;
    QMessageBox::StandardButton standard;
};

// In the order the buttons stand in the box; the first present one is the default.
constexpr ButtonMapping buttonOrder[] = {
    {Ok, QMessageBox::Ok},         {Yes, QMessageBox::Yes},     {No, QMessageBox::No},
    {Abort, QMessageBox::Abort},   {Retry, QMessageBox::Retry}, {Ignore, QMessageBox::Ignore},
    {Cancel, QMessageBox::Cancel},
};

QMessageBox::Icon toQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

WidgetDialogs::WidgetDialogs(QWidget* parent) : parent_(parent) {}

QString WidgetDialogs::normalizeLineBreaks(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

// Wide enough that the window manager shows the whole title (with its icon and buttons):
// short texts under a long title otherwise give a box whose title is cut off.
static int widthForTitle(const QWidget& dialog, const QString& title) {
    return dialog.fontMetrics().horizontalAdvance(title) + 160;
}

// An input box takes its minimum width from its widgets (its own minimum width is replaced
// when its layout is set up), so the width the title needs goes to the text field.
static void widenForTitle(QInputDialog& dialog, const QString& title) {
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        const int margins = dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin) +
                            dialog.style()->pixelMetric(QStyle::PM_LayoutRightMargin);
        edit->setMinimumWidth(widthForTitle(dialog, title) - margins);
    }
}

Button WidgetDialogs::message(const QString& text, MessageIcon icon, Buttons buttons,
                              const QString& title) {
    if (buttons == NoButton) {
        buttons = Ok;
    }
    QMessageBox box(parent_);
    box.setIcon(toQtIcon(icon));
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
    // File names may contain "<"; they must never turn the text into markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(normalizeLineBreaks(text));
    QMessageBox::StandardButtons standard;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    for (const ButtonMapping& m : buttonOrder) {
        if (buttons & m.button) {
            standard |= m.standard;
            if (defaultButton == QMessageBox::NoButton) {
                defaultButton = m.standard;
            }
        }
    }
    box.setStandardButtons(standard);
    box.setDefaultButton(defaultButton);
    if (buttons & Cancel) {
        box.setEscapeButton(QMessageBox::Cancel);
    } else if (buttons & No) {
        box.setEscapeButton(QMessageBox::No);
    }
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(widthForTitle(box, box.windowTitle()), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    for (const ButtonMapping& m : buttonOrder) {
        if ((buttons & m.button) && clicked == box.button(m.standard)) {
            return m.button;
        }
    }
    // Closed without a button (window closed while no escape button exists).
    return (buttons & Cancel) ? Cancel : NoButton;
}

TargetAnswer WidgetDialogs::messageWithTarget(const QString& text, MessageIcon icon,
                                              Buttons buttons, const QString& title,
                                              const QString& label, const QString& target) {
    if (buttons == NoButton) {
        buttons = Ok;
    }
    QDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("TargetQuestion"));
    dialog.setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
    auto* grid = new QGridLayout(&dialog);
    const QStyle::StandardPixmap pixmaps[] = {
        QStyle::SP_CustomBase, QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
        QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion};
    if (icon != MessageIcon::None) {
        QStyle* style = dialog.style();
        const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
        auto* iconLabel = new QLabel(&dialog);
        iconLabel->setPixmap(
            style->standardIcon(pixmaps[int(icon)], nullptr, &dialog).pixmap(size, size));
        grid->addWidget(iconLabel, 0, 0, Qt::AlignTop);
    }
    auto* textLabel = new QLabel(&dialog);
    // File names may contain "<"; they must never turn the text into markup.
    textLabel->setTextFormat(Qt::PlainText);
    textLabel->setText(normalizeLineBreaks(text));
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(textLabel, 0, 1);
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(label, &dialog);
    auto* edit = new QLineEdit(target, &dialog);
    edit->setObjectName(QStringLiteral("Target"));
    edit->setMinimumWidth(std::max(420, edit->fontMetrics().horizontalAdvance(target) + 40));
    caption->setBuddy(edit);
    row->addWidget(caption);
    row->addWidget(edit, 1);
    grid->addLayout(row, 1, 1);

    struct Mapped {
        Button button;
        QDialogButtonBox::StandardButton standard;
    };
    static constexpr Mapped boxButtons[] = {
        {Ok, QDialogButtonBox::Ok},         {Yes, QDialogButtonBox::Yes},
        {No, QDialogButtonBox::No},         {Abort, QDialogButtonBox::Abort},
        {Retry, QDialogButtonBox::Retry},   {Ignore, QDialogButtonBox::Ignore},
        {Cancel, QDialogButtonBox::Cancel},
    };
    auto* box = new QDialogButtonBox(&dialog);
    bool first = true;
    for (const Mapped& m : boxButtons) {
        if (!(buttons & m.button)) {
            continue;
        }
        QPushButton* button = box->addButton(m.standard);
        button->setDefault(first);
        button->setAutoDefault(first);
        first = false;
        // The dialog's result is the button: Esc (or the close box) gives 0.
        QObject::connect(button, &QPushButton::clicked, &dialog,
                         [shown = &dialog, code = int(m.button)] { shown->done(code); });
    }
    grid->addWidget(box, 2, 0, 1, 2);
    dialog.setMinimumWidth(widthForTitle(dialog, dialog.windowTitle()));
    edit->setFocus();
    // Once shown: the first focus of a window selects all of an edit's text.
    QTimer::singleShot(0, edit, [edit] {
        edit->setFocus();
        edit->deselect();
        edit->end(false);
    });
    const int result = dialog.exec();
    // Esc answers as the message box's escape button would.
    const Button answer = result != 0               ? Button(result)
                          : (buttons & Cancel) != 0 ? Cancel
                          : (buttons & No) != 0     ? No
                                                    : NoButton;
    return {answer, edit->text()};
}

std::optional<QString> WidgetDialogs::inputText(const QString& title, const QString& label,
                                                const QString& initial) {
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(initial);
    widenForTitle(dialog, title);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

std::optional<QString> WidgetDialogs::inputPassword(const QString& title, const QString& label) {
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(QLineEdit::Password);
    widenForTitle(dialog, title);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.textValue();
}

QString WidgetDialogs::saveFileName(const QString& title, const QString& folder,
                                    const QString& filter) {
    return QFileDialog::getSaveFileName(parent_, title, folder, filter);
}

QString WidgetDialogs::openFileName(const QString& title, const QString& folder,
                                    const QString& filter) {
    return QFileDialog::getOpenFileName(parent_, title, folder, filter);
}

QString WidgetDialogs::chooseFolder(const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent_, title, start);
}

std::optional<QFont> WidgetDialogs::chooseFont(const QFont& initial) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent_);
    if (!ok) {
        return std::nullopt;
    }
    return font;
}

} // namespace platform
