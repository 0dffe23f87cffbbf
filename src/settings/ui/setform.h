#pragma once
// The settings dialog: visual style, panel font, interface language, the confirmation and
// worker-thread switches, and clearing the filter and history lists. Created once at start and
// shown modally whenever asked for; every change takes effect at once through the host.
#include <QDialog>
#include <QFont>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class SettingsHost;
class SwitchButton;

namespace platform {
class Dialogs;
} // namespace platform

class TSetForm : public QDialog {
    Q_OBJECT
public:
    enum Section { Styles = 0, Fonts = 1, Language = 2, Miscellaneous = 3 };
    // The six switches, in the order of the dialog.
    enum Switch { ConfirmCopy, ConfirmMove, ConfirmDelete, ThreadCopy, ThreadMove, ThreadDelete };
    static constexpr int SwitchCount = 6;

    // Shows the font chooser preset to initial; apply takes the font at each Apply. Returns the
    // chosen font, nothing when cancelled.
    using FontChooser = std::function<std::optional<QFont>(
        const QFont& initial, const std::function<void(const QFont&)>& apply)>;

    // The sample of the fonts section; "\n" separates its lines.
    static QString sampleText();

    TSetForm(SettingsHost& host, platform::Dialogs& dialogs, QWidget* parent = nullptr);

    void setFontChooser(FontChooser chooser) { chooseFont_ = std::move(chooser); }

    QListWidget* sectionList() const { return sections_; }
    // The list shared by the styles and the languages.
    QListWidget* sharedList() const { return shared_; }
    bool languageMode() const { return languageMode_; }
    QWidget* fontsPanel() const { return fontsPanel_; }
    QGroupBox* fontsFrame() const { return fontsFrame_; }
    QLabel* sampleLabel() const { return sample_; }
    QPushButton* fontButton() const { return fontButton_; }
    QWidget* miscPanel() const { return miscPanel_; }
    QGroupBox* confirmFrame() const { return confirmFrame_; }
    QGroupBox* noConfirmFrame() const { return noConfirmFrame_; }
    SwitchButton* switchButton(Switch which) const { return switches_[which]; }
    QLabel* switchLabel(Switch which) const { return switchLabels_[which]; }
    QPushButton* clearFiltersButton() const { return clearFilters_; }
    QPushButton* clearHistoryButton() const { return clearHistory_; }
    QPushButton* okButton() const { return ok_; }

    // True once the style or the font was changed since the dialog was last opened.
    bool styleOrFontChanged() const { return styleChanged_ || fontChanged_; }

    // A click on a section of the section list.
    void showSection(int section);
    // A click on an entry of the shared list: applies the style, or switches the language.
    void chooseEntry(int row);
    // "Betüváltás".
    void changeFont();
    // A panel ended a read: the style list shows once both panels are ready.
    void panelsChanged();
    // The lists' colours changed (a style is applied a moment after it is chosen): the fonts
    // section, which looks like the lists, follows them.
    void listColoursChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void firstActivation();
    void applyTexts();
    void fillStyles();
    void fillLanguages();
    void chooseStyle(int row);
    void chooseLanguage(int row);
    void colorFontsPanel();
    bool& setting(Switch which) const;
    QString text(int line, const QString& builtIn) const;

    SettingsHost& host_;
    platform::Dialogs& dialogs_;
    FontChooser chooseFont_;

    QListWidget* sections_ = nullptr;
    QListWidget* shared_ = nullptr;
    QWidget* fontsPanel_ = nullptr;
    QGroupBox* fontsFrame_ = nullptr;
    QLabel* sample_ = nullptr;
    QPushButton* fontButton_ = nullptr;
    QWidget* miscPanel_ = nullptr;
    QGroupBox* confirmFrame_ = nullptr;
    QGroupBox* noConfirmFrame_ = nullptr;
    std::array<SwitchButton*, SwitchCount> switches_{};
    std::array<QLabel*, SwitchCount> switchLabels_{};
    QPushButton* clearFilters_ = nullptr;
    QPushButton* clearHistory_ = nullptr;
    QPushButton* ok_ = nullptr;

    bool activated_ = false;
    bool languageMode_ = false; // the shared list shows the languages, not the styles
    QStringList styleNames_;
    // A key press that may move the selection started at this row; its release applies the
    // entry the selection stopped on (-1: no key is down).
    int keyStartRow_ = -1;
    bool styleChanged_ = false;
    bool fontChanged_ = false;
};
