#pragma once
// What the settings dialog asks of the main window. The main window implements it with its
// own functions (monitors, language, panel lists), so the dialog knows nothing of panels.
#include <QFont>
#include <QPalette>

class LanguageTable;
struct AppConfig;

class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    // The settings the dialog edits; changes live here until the configuration is written at
    // exit.
    virtual AppConfig& config() = 0;
    virtual const LanguageTable& language() const = 0;

    // Both panels are idle: no read is under way. Styles and the shared list wait for it.
    virtual bool panelsReady() const = 0;
    // Stops the directory monitors and the icon loading, and marks the dialog as open (which
    // holds back deferred refreshes); resume undoes it, restarting what had been running.
    virtual void suspendBackgroundWork() = 0;
    virtual void resumeBackgroundWork() = 0;

    // Sets the style with that index and the drive boxes' text colour of the style; false
    // when the index names no style.
    virtual bool applyStyle(int index) = 0;
    // Loads the language that config() names and relabels the whole program; false when the
    // table could not be loaded (the built-in texts are shown then).
    virtual bool reloadLanguage() = 0;

    // The font of both panel lists.
    virtual QFont listFont() const = 0;
    virtual void setListFont(const QFont& font) = 0;
    // The colours of the panel lists (their background is Base, their text Text).
    virtual QPalette listPalette() const = 0;

    // Each panel's filter box keeps "*" alone; each panel's history is emptied.
    virtual void clearFilters() = 0;
    virtual void clearHistory() = 0;
};
