#include "settings/ui/setform.h"

#include "settings/configfile.h"
#include "settings/languagetable.h"
#include "settings/styletable.h"
#include "settings/ui/fontdialog.h"
#include "settings/ui/settingshost.h"
#include "settings/ui/switchbutton.h"

#include "platform/dialogs.h"
#include "platform/texts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct SwitchText {
    int line;
    const char* builtIn;
};

// Labels of the six switches, in the order of TSetForm::Switch.
constexpr SwitchText switchTexts[TSetForm::SwitchCount] = {{75, "Másolás"},
                                                           {76, "Áthelyezés"},
                                                           {78, "Törlés"},
                                                           {89, "Másolás külön szálon"},
                                                           {90, "Áthelyezés külön szálon"},
                                                           {91, "Törlés külön szálon"}};

constexpr SwitchText sectionTexts[4] = {
    {5, "Megjelenés-Stílusok"}, {6, "Betük "}, {8, "Nyelv"}, {68, "Vegyes"}};

bool isMovingKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

QString TSetForm::sampleText() {
    return QStringLiteral("0123456789 \nabcdefghijklmnopqrstuvwxyz\nABCDEFGHIJKLMNOPQRSTUVWXYZ\n"
                          "árvíztűrőtükörfúrógép\nÁRVÍZTŰRŐTÜKÖRFÚRÓGÉP");
}

TSetForm::TSetForm(SettingsHost& host, platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), host_(host), dialogs_(dialogs) {
    setObjectName(QStringLiteral("TSetForm"));
    setModal(true);
    chooseFont_ = [this](const QFont& initial, const std::function<void(const QFont&)>& apply) {
        return FontDialog::choose(initial, host_.config().english, apply, this);
    };
    buildWidgets();
    applyTexts();
}

QString TSetForm::text(int line, const QString& builtIn) const {
    const LanguageTable& language = host_.language();
    return language.isLoaded() ? language.text(line) : builtIn;
}

bool& TSetForm::setting(Switch which) const {
    AppConfig& config = host_.config();
    switch (which) {
    case ConfirmCopy:
        return config.confirmCopy;
    case ConfirmMove:
        return config.confirmMove;
    case ConfirmDelete:
        return config.confirmDelete;
    case ThreadCopy:
        return config.threadCopy;
    case ThreadMove:
        return config.threadMove;
    case ThreadDelete:
        break;
    }
    return config.threadDelete;
}

void TSetForm::buildWidgets() {
    sections_ = new QListWidget(this);
    for (int i = 0; i < 4; ++i) {
        sections_->addItem(QString());
    }
    connect(sections_, &QListWidget::currentRowChanged, this, &TSetForm::showSection);

    shared_ = new QListWidget(this);
    shared_->installEventFilter(this);
    connect(shared_, &QListWidget::clicked, this,
            [this](const QModelIndex& index) { chooseEntry(index.row()); });

    fontsPanel_ = new QWidget(this);
    fontsPanel_->setAutoFillBackground(true);
    auto* fontsPanelLayout = new QVBoxLayout(fontsPanel_);
    fontsFrame_ = new QGroupBox(fontsPanel_);
    auto* fontsLayout = new QVBoxLayout(fontsFrame_);
    sample_ = new QLabel(sampleText(), fontsFrame_);
    sample_->setAutoFillBackground(true);
    sample_->setBackgroundRole(QPalette::Base);
    sample_->setForegroundRole(QPalette::Text);
    sample_->setMargin(6);
    fontButton_ = new QPushButton(fontsFrame_);
    connect(fontButton_, &QPushButton::clicked, this, &TSetForm::changeFont);
    fontsLayout->addWidget(sample_, 1);
    fontsLayout->addWidget(fontButton_, 0, Qt::AlignLeft);
    fontsPanelLayout->addWidget(fontsFrame_);
    fontsPanelLayout->addStretch(1);

    confirmFrame_ = new QGroupBox(this);
    auto* confirmLayout = new QFormLayout(confirmFrame_);
    miscPanel_ = new QWidget(this);
    auto* miscLayout = new QVBoxLayout(miscPanel_);
    miscLayout->setContentsMargins(0, 0, 0, 0);
    auto* threadLayout = new QFormLayout;
    for (int i = 0; i < SwitchCount; ++i) {
        const auto which = Switch(i);
        QWidget* owner = i < ThreadCopy ? static_cast<QWidget*>(confirmFrame_) : miscPanel_;
        switchLabels_[i] = new QLabel(owner);
        switches_[i] = new SwitchButton(owner);
        switchLabels_[i]->setBuddy(switches_[i]);
        (i < ThreadCopy ? confirmLayout : threadLayout)->addRow(switchLabels_[i], switches_[i]);
        connect(switches_[i], &SwitchButton::toggled, this,
                [this, which](bool on) { setting(which) = on; });
    }
    miscLayout->addLayout(threadLayout);
    noConfirmFrame_ = new QGroupBox(miscPanel_);
    auto* clearLayout = new QHBoxLayout(noConfirmFrame_);
    clearFilters_ = new QPushButton(noConfirmFrame_);
    clearHistory_ = new QPushButton(noConfirmFrame_);
    clearLayout->addWidget(clearFilters_);
    clearLayout->addWidget(clearHistory_);
    clearLayout->addStretch(1);
    miscLayout->addWidget(noConfirmFrame_);
    miscLayout->addStretch(1);
    connect(clearFilters_, &QPushButton::clicked, this, [this] { host_.clearFilters(); });
    connect(clearHistory_, &QPushButton::clicked, this, [this] { host_.clearHistory(); });

    auto* pages = new QVBoxLayout;
    pages->addWidget(shared_, 1);
    pages->addWidget(fontsPanel_, 1);
    pages->addWidget(confirmFrame_);
    pages->addWidget(miscPanel_, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(sections_);
    top->addLayout(pages, 1);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    resize(640, 440);

    for (QWidget* page : {static_cast<QWidget*>(shared_), fontsPanel_,
                          static_cast<QWidget*>(confirmFrame_), miscPanel_}) {
        page->hide();
    }
}

void TSetForm::applyTexts() {
    setWindowTitle(text(151, QStringLiteral("Beállítások")));
    for (int i = 0; i < 4; ++i) {
        sections_->item(i)->setText(
            text(sectionTexts[i].line, QString::fromUtf8(sectionTexts[i].builtIn)));
    }
    // Wide enough for the longest section name in the current language and font.
    sections_->setFixedWidth(
        std::max(170, sections_->sizeHintForColumn(0) + 2 * sections_->frameWidth() + 16));
    fontsFrame_->setTitle(text(6, QStringLiteral("Betük ")));
    fontButton_->setText(text(70, QStringLiteral("Betüváltás")));
    confirmFrame_->setTitle(text(69, QStringLiteral("Kérjen megerősítést:")));
    noConfirmFrame_->setTitle(text(193, QStringLiteral("Nem kell megerősítés")));
    const QString on = text(87, QStringLiteral("Igen"));
    const QString off = text(88, QStringLiteral("Nem"));
    for (int i = 0; i < SwitchCount; ++i) {
        switchLabels_[i]->setText(
            text(switchTexts[i].line, QString::fromUtf8(switchTexts[i].builtIn)));
        switches_[i]->setStateTexts(on, off);
    }
    clearFilters_->setText(text(191, QStringLiteral("Szűrők törlése")));
    clearHistory_->setText(text(192, QStringLiteral("Előzmények törlése")));
}

void TSetForm::fillStyles() {
    languageMode_ = false;
    shared_->clear();
    shared_->addItems(styleNames_);
    const int current = host_.config().style;
    if (current == StyleTable::DesktopIndex) {
        shared_->setCurrentRow(StyleTable::Count);
    } else if (current >= 0 && current < StyleTable::Count) {
        shared_->setCurrentRow(current);
    }
}

void TSetForm::fillLanguages() {
    languageMode_ = true;
    shared_->clear();
    const LanguageTable& language = host_.language();
    shared_->addItems({language.text(170), language.text(171)});
    shared_->setCurrentRow(host_.config().english ? 1 : 0);
}

void TSetForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    styleChanged_ = fontChanged_ = false;
    if (!activated_) {
        firstActivation();
    }
    for (int i = 0; i < SwitchCount; ++i) {
        const QSignalBlocker block(switches_[i]);
        switches_[i]->setChecked(setting(Switch(i)));
    }
    const int section = sections_->currentRow();
    shared_->setVisible((section == Styles || section == Language) && host_.panelsReady());
    if (shared_->currentItem()) {
        shared_->scrollToItem(shared_->currentItem(), QAbstractItemView::PositionAtCenter);
    }
}

void TSetForm::firstActivation() {
    activated_ = true;
    applyTexts();
    styleNames_.clear();
    for (int i = 0; i < StyleTable::Count; ++i) {
        styleNames_ << StyleTable::caption(i);
    }
    // After the forty: the desktop's own style, palette and icon theme.
    styleNames_ << QLatin1Char(' ') + platform::Texts::current().text("The desktop's own look") +
                       QLatin1Char(' ');
    colorFontsPanel();
    fontsFrame_->setFont(host_.listFont());
    sample_->setFont(host_.listFont());
    fillStyles();
    sections_->setCurrentRow(Styles);
}

void TSetForm::showSection(int section) {
    for (QWidget* page : {static_cast<QWidget*>(shared_), fontsPanel_,
                          static_cast<QWidget*>(confirmFrame_), miscPanel_}) {
        page->hide();
    }
    switch (section) {
    case Styles:
        fillStyles();
        shared_->setVisible(host_.panelsReady());
        if (shared_->currentItem()) {
            shared_->scrollToItem(shared_->currentItem(), QAbstractItemView::PositionAtCenter);
        }
        break;
    case Fonts:
        // The frame takes at least half the height of the section list.
        fontsFrame_->setMinimumHeight(sections_->height() / 2);
        fontsPanel_->show();
        fontButton_->setFocus();
        break;
    case Language:
        fillLanguages();
        shared_->show();
        break;
    case Miscellaneous:
        miscPanel_->show();
        confirmFrame_->show();
        break;
    default:
        break;
    }
}

void TSetForm::panelsChanged() {
    if (isVisible() && !languageMode_ && sections_->currentRow() == Styles) {
        shared_->setVisible(host_.panelsReady());
    }
}

void TSetForm::chooseEntry(int row) {
    if (row < 0 || row >= shared_->count()) {
        return;
    }
    if (languageMode_) {
        chooseLanguage(row);
    } else {
        chooseStyle(row);
    }
}

void TSetForm::chooseStyle(int row) {
    if (!shared_->isEnabled() || !host_.panelsReady()) {
        return;
    }
    const int index = row == StyleTable::Count ? StyleTable::DesktopIndex : row;
    host_.applyStyle(index);
    host_.config().style = index;
    styleChanged_ = true;
}

void TSetForm::listColoursChanged() {
    colorFontsPanel();
}

void TSetForm::colorFontsPanel() {
    // The panel looks like the file lists: their background, their text.
    const QPalette lists = host_.listPalette();
    QPalette colors;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::Window, lists.color(group, QPalette::Base));
        colors.setColor(group, QPalette::WindowText, lists.color(group, QPalette::Text));
    }
    fontsPanel_->setPalette(colors);
}

void TSetForm::chooseLanguage(int row) {
    host_.config().english = row == 1;
    if (!host_.reloadLanguage()) {
        dialogs_.message(host_.language().loadError(), platform::MessageIcon::Warning,
                         platform::Ok);
    }
    applyTexts();
    fillLanguages();
}

void TSetForm::changeFont() {
    const auto apply = [this](const QFont& font) {
        sample_->setFont(font);
        host_.setListFont(font);
        fontChanged_ = true;
    };
    const std::optional<QFont> font = chooseFont_(host_.listFont(), apply);
    if (!font) {
        return;
    }
    host_.setListFont(*font);
    sample_->setFont(*font);
    fontsFrame_->setFont(*font);
    fontChanged_ = true;
}

bool TSetForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != shared_ ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress) {
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter || (languageMode_ && key->key() == Qt::Key_Space)) {
            chooseEntry(shared_->currentRow());
            return true;
        }
        if (!languageMode_ && isMovingKey(key->key()) && keyStartRow_ < 0) {
            keyStartRow_ = shared_->currentRow();
        }
        return false;
    }
    // Styles: a held arrow key moves the selection without applying anything; the release
    // that ends the movement applies the entry the selection stopped on, once.
    if (!key->isAutoRepeat() && isMovingKey(key->key()) && keyStartRow_ >= 0) {
        const int start = keyStartRow_;
        keyStartRow_ = -1;
        if (!languageMode_ && shared_->currentRow() != start) {
            chooseEntry(shared_->currentRow());
        }
    }
    return false;
}
