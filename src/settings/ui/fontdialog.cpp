#include "settings/ui/fontdialog.h"

#include "platform/texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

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

FontDialog::FontDialog(const QFont& initial, bool english, QWidget* parent)
    : QDialog(parent), family_(new QFontComboBox(this)), sizes_(new QListWidget(this)),
      bold_(new QCheckBox(platform::Texts(english).text("Bold"), this)),
      italic_(new QCheckBox(platform::Texts(english).text("Italic"), this)),
      underline_(new QCheckBox(platform::Texts(english).text("Underline"), this)),
      strikeOut_(new QCheckBox(platform::Texts(english).text("Strikeout"), this)),
      sample_(new QLineEdit(this)),
      buttons_(new QDialogButtonBox(
          QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this)) {
    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(platform::Texts(english).text("Font"));
    for (int size = MinSize; size <= MaxSize; ++size) {
        sizes_->addItem(QString::number(size));
    }
    sizes_->setFixedWidth(sizes_->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 40);
    sample_->setText(QStringLiteral("AaBbÁáŐőŰű 0123"));
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumHeight(48);

    auto* styleBox = new QGroupBox(platform::Texts(english).text("Style"), this);
    auto* styleLayout = new QVBoxLayout(styleBox);
    styleLayout->addWidget(bold_);
    styleLayout->addWidget(italic_);
    auto* effectsBox = new QGroupBox(platform::Texts(english).text("Effects"), this);
    auto* effectsLayout = new QVBoxLayout(effectsBox);
    effectsLayout->addWidget(underline_);
    effectsLayout->addWidget(strikeOut_);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(styleBox);
    boxes->addWidget(effectsBox);

    auto* familyColumn = new QVBoxLayout;
    auto* familyLabel = new QLabel(platform::Texts(english).text("&Font:"), this);
    familyLabel->setBuddy(family_);
    familyColumn->addWidget(familyLabel);
    familyColumn->addWidget(family_);
    familyColumn->addLayout(boxes);
    familyColumn->addStretch(1);
    auto* sizeColumn = new QVBoxLayout;
    auto* sizeLabel = new QLabel(platform::Texts(english).text("&Size:"), this);
    sizeLabel->setBuddy(sizes_);
    sizeColumn->addWidget(sizeLabel);
    sizeColumn->addWidget(sizes_, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(familyColumn, 1);
    columns->addLayout(sizeColumn);

    auto* sampleBox = new QGroupBox(platform::Texts(english).text("Sample"), this);
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(sample_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(sampleBox);
    layout->addWidget(buttons_);

    setChosenFont(initial);
    connect(family_, &QFontComboBox::currentFontChanged, this, [this] {
        familyChosen_ = true;
        updateSample();
    });
    connect(sizes_, &QListWidget::currentRowChanged, this, &FontDialog::updateSample);
    for (QCheckBox* box : {bold_, italic_, underline_, strikeOut_}) {
        connect(box, &QCheckBox::toggled, this, &FontDialog::updateSample);
    }
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons_->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            [this] { Q_EMIT applied(chosenFont()); });
}

void FontDialog::setChosenFont(const QFont& font) {
    // A family the system does not have shows the closest one it offers, but stays the family
    // until another is picked.
    initialFamily_ = font;
    familyChosen_ = false;
    {
        const QSignalBlocker block(family_);
        family_->setCurrentFont(font);
    }
    const int size = std::clamp(font.pointSize() > 0 ? font.pointSize() : 9, MinSize, MaxSize);
    sizes_->setCurrentRow(size - MinSize);
    bold_->setChecked(font.bold());
    italic_->setChecked(font.italic());
    underline_->setChecked(font.underline());
    strikeOut_->setChecked(font.strikeOut());
    updateSample();
}

QFont FontDialog::chosenFont() const {
    QFont font = familyChosen_ ? family_->currentFont() : initialFamily_;
    font.setPointSize(MinSize + std::max(0, sizes_->currentRow()));
    font.setBold(bold_->isChecked());
    font.setItalic(italic_->isChecked());
    font.setUnderline(underline_->isChecked());
    font.setStrikeOut(strikeOut_->isChecked());
    return font;
}

void FontDialog::offerFixedPitchOnly() {
    const QSignalBlocker block(family_);
    family_->setFontFilters(QFontComboBox::MonospacedFonts);
    family_->setCurrentFont(initialFamily_);
}

void FontDialog::offerColor(const QColor& initial, const QString& caption) {
    if (!colors_) {
        colors_ = new QComboBox(this);
        for (const QColor& color : basicColors) {
            colors_->addItem(swatch(color), color.name(), color);
        }
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(caption, this));
        row->addWidget(colors_);
        row->addStretch(1);
        // Above the sample, which shows the colour too.
        static_cast<QVBoxLayout*>(layout())->insertLayout(1, row);
        connect(colors_, &QComboBox::currentIndexChanged, this, &FontDialog::updateSample);
    }
    int current = colors_->findData(initial);
    if (current < 0) {
        colors_->addItem(swatch(initial), initial.name(), initial);
        current = colors_->count() - 1;
    }
    colors_->setCurrentIndex(current);
}

QColor FontDialog::chosenColor() const {
    return colors_ ? colors_->currentData().value<QColor>() : QColor();
}

void FontDialog::updateSample() {
    sample_->setFont(chosenFont());
    if (colors_) {
        // White text, the console's own, is shown on a dark ground.
        const QColor text = chosenColor();
        QPalette colors = sample_->palette();
        colors.setColor(QPalette::Text, text);
        colors.setColor(QPalette::Base, text.lightness() > 160 ? QColor(32, 32, 32) : Qt::white);
        sample_->setPalette(colors);
    }
}

std::optional<QFont> FontDialog::choose(const QFont& initial, bool english,
                                        const std::function<void(const QFont&)>& apply,
                                        QWidget* parent, bool fixedPitchOnly) {
    FontDialog dialog(initial, english, parent);
    if (fixedPitchOnly) {
        dialog.offerFixedPitchOnly();
    }
    if (apply) {
        connect(&dialog, &FontDialog::applied, &dialog, apply);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.chosenFont();
}
