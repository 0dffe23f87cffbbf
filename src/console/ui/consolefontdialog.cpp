#include "console/ui/consolefontdialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The sixteen colours a font dialog offers.
const QColor basicColors[] = {
    QColor(0, 0, 0),       QColor(128, 0, 0),   QColor(0, 128, 0),   QColor(128, 128, 0),
    QColor(0, 0, 128),     QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128),
    QColor(192, 192, 192), QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(255, 255, 0),
    QColor(0, 0, 255),     QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255),
};

QIcon swatch(const QColor& color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

} // namespace

ConsoleFontDialog::ConsoleFontDialog(const FontChoice& initial, const QString& colorCaption,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QCoreApplication::translate("QFontDialog", "Select Font"));
    fonts_ = new QFontDialog(this);
    fonts_->setWindowFlags(Qt::Widget);
    fonts_->setOptions(QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog |
                       QFontDialog::NoButtons);
    // A stored family this system lacks ("Terminal") is shown as the font that stands in for it.
    QFont font = initial.font;
    if (!QFontDatabase::hasFamily(font.family())) {
        font.setFamily(QFontInfo(font).family());
    }
    fonts_->setCurrentFont(font);
    // Esc inside the embedded chooser ends this dialog, not just the chooser.
    connect(fonts_, &QDialog::finished, this,
            [this](int result) { result == QDialog::Accepted ? accept() : reject(); });

    colors_ = new QComboBox(this);
    for (const QColor& color : basicColors) {
        colors_->addItem(swatch(color), color.name(), color);
    }
    int current = colors_->findData(initial.color);
    if (current < 0) {
        colors_->addItem(swatch(initial.color), initial.color.name(), initial.color);
        current = colors_->count() - 1;
    }
    colors_->setCurrentIndex(current);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(new QLabel(colorCaption, this));
    colorRow->addWidget(colors_);
    colorRow->addStretch(1);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            [this] { Q_EMIT applied(choice()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fonts_);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

FontChoice ConsoleFontDialog::choice() const {
    FontChoice result{fonts_->currentFont(), colors_->currentData().value<QColor>()};
    const int size = result.font.pointSize();
    if (size > 0) {
        result.font.setPointSize(std::clamp(size, MinimumSize, MaximumSize));
    }
    return result;
}

std::optional<FontChoice>
ConsoleFontDialog::ask(const FontChoice& initial, const QString& colorCaption,
                       const std::function<void(const FontChoice&)>& apply, QWidget* parent) {
    ConsoleFontDialog dialog(initial, colorCaption, parent);
    connect(&dialog, &ConsoleFontDialog::applied, &dialog, apply);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.choice();
}
