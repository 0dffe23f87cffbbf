#include "app/settingscommands.h"

#include "app/mainform.h"

#include "panels/ui/panelchrome.h"

#include "settings/styletable.h"
#include "settings/ui/setform.h"
#include "settings/ui/styleengine.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>

SettingsCommands::SettingsCommands(MainForm& form, platform::Dialogs& dialogs)
    : form_(form), dialog_(new TSetForm(*this, dialogs, &form)) {
    // The drive boxes follow the style set before the window existed, unless the stored one
    // replaces it.
    if (const VisualStyle* started = StyleTable::at(StyleEngine::current())) {
        colorDriveBoxes(*started);
    }
    if (form_.config().applyStyle) {
        applyStyle(form_.config().style);
    }
    connect(form_.settingsAction, &QAction::triggered, this, &SettingsCommands::open);
    // The lists take a new style's colours when the palette change reaches them.
    form_.leftPanel()->list()->installEventFilter(this);
    for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
        connect(&w->panel(), &Panel::readDone, dialog_, &TSetForm::panelsChanged);
    }
    connect(dialog_, &QDialog::finished, this, &SettingsCommands::closed);
}

SettingsCommands::~SettingsCommands() {
    delete dialog_;
}

bool SettingsCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::PaletteChange && watched == form_.leftPanel()->list()) {
        dialog_->listColoursChanged();
    }
    return QObject::eventFilter(watched, event);
}

void SettingsCommands::open() {
    if (dialog_->isVisible()) {
        return;
    }
    suspendBackgroundWork();
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void SettingsCommands::closed() {
    resumeBackgroundWork();
    // Qt keeps a window's drop registration across style and font changes: nothing to renew.
    if (refilter_) {
        refilter_ = false;
        for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
            if (w->panel().state().filter != QLatin1String("*")) {
                w->panel().applyFilter(QStringLiteral("*"));
            }
        }
    }
    form_.refreshChangedPanels();
}

AppConfig& SettingsCommands::config() {
    return form_.config();
}

const LanguageTable& SettingsCommands::language() const {
    return form_.language();
}

bool SettingsCommands::panelsReady() const {
    return !form_.leftPanel()->panel().isReading() && !form_.rightPanel()->panel().isReading();
}

void SettingsCommands::suspendBackgroundWork() {
    if (suspended_) {
        return;
    }
    suspended_ = true;
    // Icons are looked up while rows are painted: no icon worker runs in the background.
    for (int i = 0; i < 2; ++i) {
        PanelChrome* chrome = form_.chrome(i == 0 ? form_.leftPanel() : form_.rightPanel());
        watching_[i] = chrome->changeWatch().isWatching();
        chrome->changeWatch().stop();
    }
}

void SettingsCommands::resumeBackgroundWork() {
    if (!suspended_) {
        return;
    }
    suspended_ = false;
    for (int i = 0; i < 2; ++i) {
        if (watching_[i]) {
            form_.chrome(i == 0 ? form_.leftPanel() : form_.rightPanel())->rewatch();
        }
    }
}

bool SettingsCommands::applyStyle(int index) {
    if (index == StyleTable::DesktopIndex) {
        StyleEngine::apply(index);
        // The drive boxes take the desktop's colours like every other box: a text colour
        // kept from one of the forty could be that of the background.
        for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
            w->pathBox()->setPalette(QPalette());
        }
        form_.config().cbColor = StyleTable::windowsColor(
            QApplication::palette().color(QPalette::ButtonText).rgb() & 0xFFFFFF);
        return true;
    }
    const VisualStyle* style = StyleTable::at(index);
    if (!style || !StyleEngine::apply(index)) {
        return false;
    }
    colorDriveBoxes(*style);
    form_.config().cbColor = StyleTable::windowsColor(style->driveBoxText);
    return true;
}

void SettingsCommands::colorDriveBoxes(const VisualStyle& style) {
    for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
        QComboBox* box = w->pathBox();
        QPalette colors = box->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            colors.setColor(group, QPalette::Button, QColor::fromRgb(style.colors.driveBox));
            colors.setColor(group, QPalette::ButtonText, QColor::fromRgb(style.driveBoxText));
        }
        box->setPalette(colors);
    }
}

bool SettingsCommands::reloadLanguage() {
    form_.loadLanguage();
    // Open windows that keep texts of their own relabel themselves on this event.
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
    return form_.language().isLoaded();
}

QFont SettingsCommands::listFont() const {
    return form_.leftPanel()->list()->font();
}

void SettingsCommands::setListFont(const QFont& font) {
    form_.leftPanel()->list()->setFont(font);
    form_.rightPanel()->list()->setFont(font);
    FontSetting& stored = form_.config().listFont;
    stored.name = font.family();
    stored.size = font.pointSize();
    stored.style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                   (font.strikeOut() ? 8 : 0);
}

QPalette SettingsCommands::listPalette() const {
    return form_.leftPanel()->list()->palette();
}

void SettingsCommands::clearFilters() {
    for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
        QComboBox* box = w->filterBox();
        box->clear();
        box->addItem(QStringLiteral("*"));
        box->setCurrentIndex(0);
        if (w->panel().state().filter != QLatin1String("*")) {
            refilter_ = true;
        }
    }
}

void SettingsCommands::clearHistory() {
    for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
        form_.chrome(w)->history().restore({});
    }
}
