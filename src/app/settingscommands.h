#pragma once
// The settings dialog's side of the main window: applies the stored style at start, owns the
// dialog (created with the window, hidden until asked for), opens it from the Settings menu,
// and carries out what the dialog changes on the panels, the lists and the whole program.
#include "settings/ui/settingshost.h"

#include <QObject>

class MainForm;
class TSetForm;
struct VisualStyle;

namespace platform {
class Dialogs;
} // namespace platform

class SettingsCommands : public QObject, public SettingsHost {
    Q_OBJECT
public:
    SettingsCommands(MainForm& form, platform::Dialogs& dialogs);
    ~SettingsCommands() override;

    TSetForm* dialog() const { return dialog_; }
    // "Általános beállítások": stops the background work and shows the dialog modally. It
    // returns at once; closing the dialog starts the work again.
    void open();
    // The dialog is open: icon loading and deferred refreshes wait.
    bool isOpen() const { return suspended_; }

    AppConfig& config() override;
    const LanguageTable& language() const override;
    bool panelsReady() const override;
    void suspendBackgroundWork() override;
    void resumeBackgroundWork() override;
    // The main window's style change: the style, then the drive boxes' text colour, which is
    // also what the configuration stores under cbColor.
    bool applyStyle(int index) override;
    bool reloadLanguage() override;
    QFont listFont() const override;
    void setListFont(const QFont& font) override;
    QPalette listPalette() const override;
    void clearFilters() override;
    void clearHistory() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closed();
    void colorDriveBoxes(const VisualStyle& style);

    MainForm& form_;
    TSetForm* dialog_;
    bool suspended_ = false;
    bool watching_[2] = {false, false};
    // Clear filters emptied a filter box while its panel was filtered: the panel lists
    // everything again once the dialog is closed.
    bool refilter_ = false;
};
