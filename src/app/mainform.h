#pragma once
// The main window: two panels side by side, the tool strip between them, the function keys
// at the bottom. It holds the widgets and hands every event to the panels' logic.
#include "settings/configfile.h"

#include "panels/drivelist.h"
#include "panels/panel.h"
#include "panels/ui/panelwidget.h"
#include "platform/shellnamespace.h"
#include "settings/languagetable.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class DriveButtons;
class DriveNavigation;
class PanelChrome;
class FileCommands;
class Renamer;
class AttributeCommand;
class PanelPopupMenu;
class SettingsCommands;
class ConsoleCommands;
class SearchCommands;
class PanelKeys;
class ShellCommands;
class CommandLineBox;

namespace platform {
class Dialogs;
class IconList;
class Launcher;
class DriveStates;
class JobList;
class MountWatcher;
class ShellNamespace;
class Volumes;
class WidgetDialogs;
} // namespace platform

struct MainFormServices {
    const platform::Volumes& volumes;
    platform::Dialogs& dialogs;
    platform::Launcher& launcher;
};

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    // startFolders: the folders the left and the right panel open, instead of the stored ones
    // (the command line); empty entries and missing ones keep the stored folder. startItems:
    // for each of them, a file that gets the cursor; the panel of the first becomes active.
    explicit MainForm(const MainFormServices& services, QWidget* parent = nullptr,
                      const QStringList& startFolders = {}, const QStringList& startItems = {});
    ~MainForm() override;

    PanelWidget* leftPanel() const { return left_; }
    PanelWidget* rightPanel() const { return right_; }
    PanelWidget* activePanel() const { return leftActive_ ? left_ : right_; }
    PanelWidget* otherPanel() const { return leftActive_ ? right_ : left_; }
    void setActivePanel(PanelWidget* panel);

    AppConfig& config() { return config_; }
    const LanguageTable& language() const { return language_; }
    platform::Dialogs& dialogs() { return services_.dialogs; }
    // The dialogs of a window of its own: own, which the caller sets over that window (over
    // the main window they would bring the main window in front of it), when the program's
    // dialogs are the real ones; tests' scripted dialogs as they are.
    platform::Dialogs& windowDialogs(platform::WidgetDialogs& own);
    platform::Launcher& launcher() { return services_.launcher; }
    const platform::Volumes& volumes() const { return services_.volumes; }
    const QString& configPath() const { return configPath_; }

    // F11: every panel that shows a folder reads it again.
    void refreshPanels();
    // A command on path missed its drive's deadline: says so, and has the drive asked again
    // (its button shows that it does not answer). A window of its own says it through its own
    // dialogs.
    void tellDriveDoesNotAnswer(const QString& path);
    void tellDriveDoesNotAnswer(const QString& path, platform::Dialogs& over);
    // Re-reads the panels whose folder changed while the program was in the background.
    void refreshChangedPanels();
    // Loads the language file and puts its texts on the window.
    void loadLanguage();
    // The stored colours of both file lists (background and text), where they were changed.
    void applyListColours();
    // Writes the configuration file: when the window goes, and when the session ends.
    void writeConfiguration();
    // Switches the active panel (Tab).
    void switchPanels();
    // A volume was mounted or unmounted: rebuilds the drive buttons and path boxes and moves
    // panels off drives that went away.
    void rebuildDrives();
    DriveButtons* driveButtons() const { return driveButtons_; }
    const DriveList& driveList() const { return driveList_; }
    // Copy, move, delete, new folder and their workers; rename; attributes.
    FileCommands* fileCommands() const { return fileCommands_.get(); }
    Renamer* renamer() const { return renamer_.get(); }
    PanelChrome* chrome(PanelWidget* panel) const {
        return panel == left_ ? chromes_[0] : chromes_[1];
    }
    PanelWidget* widgetOf(const Panel* panel) const {
        return panel == &left_->panel() ? left_ : right_;
    }
    // The running jobs: copies, moves, deletes, archives, sums.
    platform::JobList& jobs() const { return *jobs_; }
    // What is known of each drive's free space and health.
    platform::DriveStates& driveStates() const { return *driveStates_; }
    // The popup menu both lists share.
    PanelPopupMenu* popupMenu() const { return popupMenu_; }
    // The settings dialog and the style changes.
    SettingsCommands* settingsCommands() const { return settingsCommands_.get(); }
    // The command-line box under the panels, and the line above it that names the shell place
    // the active panel shows.
    QComboBox* commandLine() const;
    CommandLineBox* commandLineBox() const { return commandLine_; }
    QLineEdit* shellNameEdit() const { return shellNameEdit_; }
    // The keys users bring from other two-panel file managers.
    PanelKeys* panelKeys() const { return panelKeys_; }
    // The tools toolbar, the command line, the terminal and the console window.
    ConsoleCommands* consoleCommands() const { return consoleCommands_.get(); }
    // The file search window and its result commands.
    SearchCommands* searchCommands() const { return searchCommands_; }
    // Properties, open with, links, the clipboard, drag and drop, the network menu.
    ShellCommands* shellCommands() const { return shellCommands_.get(); }
    // The toolbar's refresh: halves the panels, rebuilds the drives and places, reads a panel
    // that shows a place again.
    void refreshPlaces();

    // Actions of the window; the commands of later features hang on them.
    QAction* viewAction = nullptr;
    QAction* editAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* moveAction = nullptr;
    QAction* newFolderAction = nullptr;
    QAction* deleteAction = nullptr;
    QAction* renameAction = nullptr;
    QAction* propertiesAction = nullptr;
    QAction* associateAction = nullptr;
    QAction* refreshAction = nullptr;
    QAction* exitAction = nullptr;
    QAction* shortcutAction = nullptr;
    QAction* zipAction = nullptr;
    QAction* clipboardCopyAction = nullptr;
    QAction* clipboardPasteAction = nullptr;
    QAction* attributesAction = nullptr;
    QAction* checksumAction = nullptr;
    QAction* consoleAction = nullptr;
    QAction* redirectionAction = nullptr;
    QAction* encryptAction = nullptr;
    QAction* searchAction = nullptr;
    QAction* pictureSearchAction = nullptr;
    QAction* settingsAction = nullptr;
    QAction* addTabAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* shellDialogAction = nullptr;
    QAction* connectNetworkAction = nullptr;
    QAction* disconnectNetworkAction = nullptr;
    QAction* remoteDesktopAction = nullptr;

    // The shell places, for commands that resolve names inside them.
    const platform::ShellNamespace& shell() const { return *shell_; }

    // The menus of the menu bar, for the commands that put their items there.
    enum class MainMenu { File, Commands, Settings, Network, Help };
    QMenu* mainMenu(MainMenu menu) const { return menus_[std::size_t(menu)]; }

Q_SIGNALS:
    // The interface texts were loaded (at the first show and when the language changes).
    void languageLoaded();
    // The other panel became the active one (or the same was made active again).
    void activePanelChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void buildActions();
    void buildMenus();
    void readConfiguration();
    void applyPanelSettings(PanelWidget* widget, const PanelSetting& setting);
    void storePanelSettings(PanelWidget* widget, PanelSetting& setting);
    void firstActivation();
    void onActivated();
    void selectRememberedItem();
    void afterRead(PanelWidget* widget);
    // The reading state of a panel began or ended.
    void showReading(PanelWidget* widget, bool reading);
    void writeStatus(PanelWidget* widget);
    // Whether writing the drive-size label also asks the drive anew. Not when the label is
    // written because an answer came: the answer would ask again, and on a drive whose free
    // space changes all the time that never ends.
    enum class AskDrive { Again, No };
    void writeDriveSize(PanelWidget* widget, AskDrive ask = AskDrive::Again);
    void updateBottomPath();
    void echoSelection(PanelWidget* widget);
    // Keeps the item under the active panel's cursor for the next start.
    void rememberCursorItem(PanelWidget* widget);
    void restartElevated(const QString& folder);
    void showAbout();
    void applySplitRatio();
    QString text(int line, const QString& builtIn) const;
    void buildDrives();
    // What DriveStates knows of each drive's free space; asks the drives again unless told not.
    platform::ShellNamespace::SpaceLookup knownSpace(AskDrive ask = AskDrive::Again) const;
    void buildFileCommands();
    void buildPopupMenu();

    MainFormServices services_;
    platform::JobList* jobs_ = nullptr;
    platform::DriveStates* driveStates_ = nullptr;
    std::unique_ptr<platform::IconList> icons_;
    std::unique_ptr<platform::ShellNamespace> shell_;
    std::unique_ptr<Panel> leftLogic_;
    std::unique_ptr<Panel> rightLogic_;
    LanguageTable language_;
    AppConfig config_;
    std::unique_ptr<ConfigFile> configFile_;
    QString configPath_;
    bool configWritten_ = false;

    PanelWidget* left_ = nullptr;
    PanelWidget* right_ = nullptr;
    bool leftActive_ = true;
    QSplitter* splitter_ = nullptr;
    QLabel* shareLabel_ = nullptr;
    double splitRatio_ = 2.0;
    QWidget* toolStrip_ = nullptr;
    QLineEdit* shellNameEdit_ = nullptr;
    QLabel* bottomPath_ = nullptr;
    CommandLineBox* commandLine_ = nullptr;
    std::vector<QPushButton*> functionButtons_;
    std::vector<QToolButton*> stripButtons_;
    std::vector<QMenu*> menus_;
    std::vector<QAction*> networkActions_;

    DriveList driveList_;
    std::unique_ptr<DriveNavigation> driveNavigation_;
    DriveButtons* driveButtons_ = nullptr;
    PanelChrome* chromes_[2] = {nullptr, nullptr};
    platform::MountWatcher* mountWatcher_ = nullptr;

    std::unique_ptr<FileCommands> fileCommands_;
    std::unique_ptr<Renamer> renamer_;
    std::unique_ptr<AttributeCommand> attributeCommand_;
    PanelPopupMenu* popupMenu_ = nullptr;
    QStringList startFolders_;
    QStringList startItems_;
    // Per panel (left, right): a name the first read puts the cursor on.
    QString startNames_[2];
    std::unique_ptr<SettingsCommands> settingsCommands_;
    std::unique_ptr<ConsoleCommands> consoleCommands_;
    SearchCommands* searchCommands_ = nullptr;
    PanelKeys* panelKeys_ = nullptr;
    std::unique_ptr<ShellCommands> shellCommands_;
    bool firstActivationDone_ = false;
    bool selectOnActivate_ = true;
    // The item the configuration named, selected once the active panel is read.
    QString itemToRestore_;
};
