#pragma once
// Test double of the main window as the settings dialog sees it: the settings in memory, a
// language table read from a folder the test controls, and a record of every request.
#include "settings/configfile.h"
#include "settings/languagetable.h"
#include "settings/ui/settingshost.h"

#include <QApplication>
#include <vector>

class FakeSettingsHost : public SettingsHost {
public:
    AppConfig settings;
    LanguageTable table;
    QString languageFolder; // where reloadLanguage() looks for the language files
    bool ready = true;
    int suspended = 0;
    int resumed = 0;
    std::vector<int> appliedStyles;
    int languageLoads = 0;
    QFont font = QFont(QStringLiteral("DejaVu Sans"), 9);
    QPalette lists = QApplication::palette();
    int filterClears = 0;
    int historyClears = 0;

    AppConfig& config() override { return settings; }
    const LanguageTable& language() const override { return table; }
    bool panelsReady() const override { return ready; }
    void suspendBackgroundWork() override { ++suspended; }
    void resumeBackgroundWork() override { ++resumed; }
    bool applyStyle(int index) override {
        appliedStyles.push_back(index);
        return index >= 0 && index < 40;
    }
    bool reloadLanguage() override {
        ++languageLoads;
        return table.load(languageFolder, settings.english);
    }
    QFont listFont() const override { return font; }
    void setListFont(const QFont& f) override { font = f; }
    QPalette listPalette() const override { return lists; }
    void clearFilters() override { ++filterClears; }
    void clearHistory() override { ++historyClears; }
};
