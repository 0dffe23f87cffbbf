/*
 * Builds and runs the main window of a file manager with two panels: it creates the actions,
 * widgets, menus and drive buttons and hands them to the command objects that do the work. Signals
 * from each panel come back here, and the window answers by rewriting path, status, drive size and
 * command line. A start goes through the constructor, which reads the configuration and only marks
 * the panels as changed; showEvent loads the texts, and the first activation sets fonts and widths
 * and starts the first listings. Both panels share one configuration, one drive list and one
 * record of drive states, so news about a drive is written to each panel that shows it. Settings
 * go back to the file through writeConfiguration when the session or the program ends.
 */
#include "app/mainform.h"

#include "app/archivecommands.h"
#include "app/archivepanelcommands.h"
#include "app/commandline.h"
#include "app/commandlinecommands.h"
#include "app/comparecommands.h"
#include "app/consolecommands.h"
#include "app/drivemenucommand.h"
#include "app/encryptioncommand.h"
#include "app/hotlistcommand.h"
#include "app/linkcommand.h"
#include "app/multirenamecommand.h"
#include "app/newfilecommand.h"
#include "app/packcommand.h"
#include "app/panelkeys.h"
#include "app/panelpopupmenu.h"
#include "app/permanentdeletecommand.h"
#include "app/picturesearchcommands.h"
#include "app/quickviewcommand.h"
#include "app/searchcommands.h"
#include "app/settingscommands.h"
#include "app/shellcommands.h"
#include "app/trashcommands.h"
#include "app/verifycommand.h"
#include "app/viewercommands.h"

#include "fileops/filecommands.h"
#include "fileops/ui/attributecommand.h"
#include "fileops/ui/renamer.h"

#include "panels/drivenavigation.h"
#include "panels/statusline.h"
#include "panels/ui/drivebuttons.h"
#include "panels/ui/panelchrome.h"

#include "console/ui/commandlinebox.h"
#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/drivestates.h"
#include "platform/folderlisting.h"
#include "platform/iconlist.h"
#include "platform/interfacelanguage.h"
#include "platform/joblist.h"
#include "platform/launcher.h"
#include "platform/mountwatcher.h"
#include "platform/path.h"
#include "platform/shellnamespace.h"
#include "platform/systemerror.h"
#include "platform/texts.h"
#include "platform/ui/progressoperationui.h"
#include "platform/ui/widgetdialogs.h"
#include "platform/volumes.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// An action without a key gets no shortcut at all. With a key, the shortcut works while the window
// is active, but only once the action has been added to a widget, which buildActions does for the
// window itself.
QAction* makeAction(QObject* owner, const QString& caption,
                    const QKeySequence& key = QKeySequence()) {
    auto* action = new QAction(caption, owner);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    return action;
}

// Captions used while no language is loaded. The order must match functionButtons_ and the order
// array in loadLanguage, because all three are read with the same index.
const char* const builtInButtons[] = {"F3 Nézőke",       "F4 Szerkesztés", "F5 Másolás",
                                      "F6 Áthelyezés",   "F7 Új könyvtár", "F8 Törlés",
                                      "ALT + F4 Kilépés"};
// The index is both the place in menus_ and the number of the text line that replaces the caption,
// so a menu inserted in the middle shifts the lines of those after it.
const char* const builtInMenus[] = {"Fájl", "Parancsok", "Beállítások", "Hálózat", "Súgó"};

} // namespace

// The build steps depend on their order. The widgets connect to actions, the drives need both
// panels, and the file commands and the popup menu need panels and actions. readConfiguration
// comes after all of them, because it fills the panels, their chrome and the tabs.
MainForm::MainForm(const MainFormServices& services, QWidget* parent,
                   const QStringList& startFolders, const QStringList& startItems)
    : QMainWindow(parent), services_(services), jobs_(new platform::JobList(this)),
      driveStates_(new platform::DriveStates(services.volumes, this)),
      icons_(std::make_unique<platform::IconList>()),
      shell_(std::make_unique<platform::ShellNamespace>(services.volumes)),
      startFolders_(startFolders), startItems_(startItems) {
    // The language is passed as a function, so a panel that calls it gets the setting of that
    // moment. The two Panel objects must exist before buildWidgets, whose widgets are constructed
    // on top of them.
    const PanelServices panelServices{services_.volumes,
                                      *shell_,
                                      services_.dialogs,
                                      services_.launcher,
                                      *icons_,
                                      [this] { return config_.english; },
                                      jobs_};
    leftLogic_ = std::make_unique<Panel>(PanelSide::Left, panelServices);
    rightLogic_ = std::make_unique<Panel>(PanelSide::Right, panelServices);

    buildActions();
    buildWidgets();
    buildMenus();
    buildDrives();
    buildFileCommands();
    buildPopupMenu();
    consoleCommands_ = std::make_unique<ConsoleCommands>(
        *this, services_.launcher, [this] { return activePanel()->panel().state().folder; });
    shellCommands_ = std::make_unique<ShellCommands>(*this);

    // Zero means success. Any other value is a system error that is only reported: the start goes
    // on, and the configuration path is used all the same.
    const int folderError = ConfigFile::createConfigFolder();
    if (folderError != 0) {
        services_.dialogs.message(platform::systemErrorText(folderError),
                                  platform::MessageIcon::Warning, platform::Ok);
    }
    configPath_ = ConfigFile::configFilePath();
    configFile_ = std::make_unique<ConfigFile>(configPath_, services_.volumes);

    // Both panels start on the current folder; the configuration usually replaces it.
    const QString current = platform::FolderListing::currentFolder();
    // Set before readConfiguration, so that a panel for which neither the file nor the command
    // line names a folder still has a valid place to open.
    config_.leftPanel.folder = config_.rightPanel.folder = current;
    config_.leftPanel.drive = config_.rightPanel.drive = services_.volumes.driveOf(current);
    readConfiguration();
    settingsCommands_ = std::make_unique<SettingsCommands>(*this, services_.dialogs);
    panelKeys_ = new PanelKeys(*this);
    new NewFileCommand(*this);
    new PermanentDeleteCommand(*this);
    new DriveMenuCommand(*this);
    new HotlistCommand(*this);
    new ArchivePanelCommands(*this);
    new QuickViewCommand(*this);
    new TrashCommands(*this);
    new LinkCommand(*this);
    new CommandLineCommands(*this);
    new VerifyCommand(*this);
    new MultiRenameCommand(*this);
    new CompareCommands(*this);
    new PackCommand(*this);

    setWindowTitle(QStringLiteral("Tandrel (x64) ") + QStringLiteral(TANDREL_VERSION));
    // Logging out ends the program without closing its window: write the folders, tabs and
    // history when the session asks, and again when the event loop ends.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { writeConfiguration(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { writeConfiguration(); });
    // Both panels' free space watchers follow the application state, not the window's focus.
    // Becoming active also runs onActivated, which lists again the panels marked as changed in the
    // meantime.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        // The free space is asked for while the program is in use, and at once when it is
        // again; an idle program in the background wakes for nothing.
        for (PanelChrome* panelChrome : chromes_) {
            if (s == Qt::ApplicationActive) {
                panelChrome->diskSpace().resume();
            } else {
                panelChrome->diskSpace().pause();
            }
        }
        if (s == Qt::ApplicationActive) {
            onActivated();
        }
    });
}

// The order matters: jobs are stopped first, then the folder watches, and the configuration is
// written last. The widgets it reads sizes, filters and tabs from are children of this window and
// still exist here; Qt deletes them after this body ends.
MainForm::~MainForm() {
    jobs_->stopAll();
    for (PanelChrome* chrome : chromes_) {
        chrome->changeWatch().stop();
    }
    writeConfiguration();
}

// Texts are addressed by line number. Until a language is loaded, the caller's built-in text is
// returned, so captions can be set before loadLanguage has run.
QString MainForm::text(int line, const QString& builtIn) const {
    return language_.isLoaded() ? language_.text(line) : builtIn;
}

// Creates the actions that menus, buttons, popup menu and command objects share. The ones
// connected here need nothing but the window; copy, move, delete and others get their handlers in
// buildFileCommands, once their command objects exist.
void MainForm::buildActions() {
    viewAction = makeAction(this, QStringLiteral("F3 Nézőke"), Qt::Key_F3);
    editAction = makeAction(this, QStringLiteral("F4 Szerkesztés"), Qt::Key_F4);
    copyAction = makeAction(this, QStringLiteral("F5 Másolás"), Qt::Key_F5);
    moveAction = makeAction(this, QStringLiteral("F6 Áthelyezés"), Qt::Key_F6);
    newFolderAction = makeAction(this, QStringLiteral("F7 Új könyvtár"), Qt::Key_F7);
    deleteAction = makeAction(this, QStringLiteral("F8 Törlés"), Qt::Key_F8);
    renameAction = makeAction(this, QStringLiteral("Átnevezés"), Qt::Key_F9);
    propertiesAction = makeAction(this, QStringLiteral("Tulajdonságok"), Qt::Key_F2);
    associateAction = makeAction(this, QStringLiteral("Társítás"), Qt::Key_F10);
    refreshAction = makeAction(this, QStringLiteral("Frissítés"), Qt::Key_F11);
    exitAction =
        makeAction(this, QStringLiteral("ALT + F4 Kilépés"), QKeySequence(Qt::ALT | Qt::Key_F4));
    shortcutAction = makeAction(this, QStringLiteral("Parancsikon létrehozása az asztalon"),
                                QKeySequence(Qt::ALT | Qt::Key_F6));
    zipAction = makeAction(this, QStringLiteral("Zip"), QKeySequence(Qt::ALT | Qt::Key_F9));
    clipboardCopyAction = makeAction(this, QStringLiteral("Másolás a vágólapra"),
                                     QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    clipboardPasteAction = makeAction(this, QStringLiteral("Beillesztés a vágólapról"),
                                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    attributesAction = makeAction(this, QStringLiteral("Fájl attribútumok módosítása"),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    checksumAction = makeAction(this, QStringLiteral("Ellenőrző összeg fájl létrehozása"));
    consoleAction = makeAction(this, QStringLiteral("&Parancssor ablak megnyitása"));
    redirectionAction = makeAction(this, QStringLiteral("I/O Redirection"));
    encryptAction = makeAction(this, QStringLiteral("Titkosítás"));
    searchAction = makeAction(this, QStringLiteral("&Keresés"), QKeySequence(Qt::ALT | Qt::Key_F7));
    pictureSearchAction = makeAction(this, QStringLiteral("Képkeresés"));
    settingsAction = makeAction(this, QStringLiteral("Általános beállítások"));
    addTabAction = makeAction(this, QStringLiteral("Fájlablakfül hozzáadása"));
    aboutAction = makeAction(this, QStringLiteral("A Tandrel névjegye"));
    shellDialogAction = makeAction(this, QStringLiteral("Shell párbeszédablak"));
    connectNetworkAction = makeAction(this, QStringLiteral("Hálózati meghajtó csatlakoztatása"));
    disconnectNetworkAction = makeAction(this, QStringLiteral("Hálózati meghajtó leválasztása"));
    remoteDesktopAction = makeAction(this, QStringLiteral("Távoli asztal"));
    // A shortcut works only when its action belongs to a widget. Each action created above with a
    // key is listed here, so the keys work even for those that appear in no menu, such as F5. An
    // action given a key later must be added too.
    for (QAction* a : {viewAction, editAction, copyAction, moveAction, newFolderAction,
                       deleteAction, renameAction, propertiesAction, associateAction, refreshAction,
                       exitAction, shortcutAction, zipAction, clipboardCopyAction,
                       clipboardPasteAction, searchAction, attributesAction}) {
        addAction(a);
    }
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    connect(refreshAction, &QAction::triggered, this, &MainForm::refreshPanels);
    connect(aboutAction, &QAction::triggered, this, &MainForm::showAbout);
    connect(encryptAction, &QAction::triggered, this, [this] { openEncryptionWindow(*this); });
    connect(zipAction, &QAction::triggered, this, [this] { openZipWindow(*this); });
    connect(checksumAction, &QAction::triggered, this, [this] { openChecksumWindow(*this); });
    connect(viewAction, &QAction::triggered, this, [this] { viewSelected(*this); });
    searchCommands_ = new SearchCommands(*this);
    connect(searchAction, &QAction::triggered, searchCommands_, &SearchCommands::open);
    connect(editAction, &QAction::triggered, this, [this] { editSelected(*this); });
    connect(pictureSearchAction, &QAction::triggered, this, [this] { openPictureSearch(*this); });
}

// Lays out the window from top to bottom: drive buttons, splitter with the panels, shell name
// line, command line and function buttons. Both panels are wired in one loop, so they behave
// alike.
void MainForm::buildWidgets() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    left_ = new PanelWidget(*leftLogic_, central);
    right_ = new PanelWidget(*rightLogic_, central);
    for (PanelWidget* w : {left_, right_}) {
        // The panel asks through this function each time it needs a text, so it gets the language
        // loaded by then and not the one at construction.
        w->text = [this](int line, const QString& builtIn) { return text(line, builtIn); };
        connect(w, &PanelWidget::activated, this, &MainForm::setActivePanel);
        connect(w, &PanelWidget::switchPanelRequested, this, &MainForm::switchPanels);
        connect(w, &PanelWidget::selectionEcho, this, &MainForm::echoSelection);
        // Commands put the cursor back after they finish: the counts follow every change.
        connect(w->list()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, w] { writeStatus(w); });
        // Without marks the commands work on the cursor row: the counts follow it too.
        connect(w, &PanelWidget::cursorMoved, this, [this, w] {
            rememberCursorItem(w);
            writeStatus(w);
        });
        connect(w, &PanelWidget::deleteRequested, deleteAction, &QAction::trigger);
        // A sum that left out folders it could not read says so, with the first reason;
        // otherwise the status line shows the new total.
        connect(&w->panel(), &Panel::folderSizeDone, this,
                [this, w](int row, int unreadable, const QString& reason) {
                    const auto& entries = w->panel().state().entries;
                    // The sum arrives later than it was asked for, and the listing may have
                    // changed in between, so the row is checked against the present entries before
                    // it is used as an index.
                    if (unreadable == 0 || row < 0 || size_t(row) >= entries.size()) {
                        // The total counts the sum the moment it is there.
                        writeStatus(w);
                        return;
                    }
                    const QString name = entries[size_t(row)].RealName;
                    w->statusLabel()->setText(
                        platform::Texts(config_.english)
                            .text("%1: %2 folder(s) could not be read (%3); the size counts the "
                                  "rest")
                            .arg(name)
                            .arg(unreadable)
                            .arg(reason));
                });
        // Keeps the columns of both panels equally wide. Columns 0 to 3 are copied; the last one,
        // Attr, is left out.
        connect(w, &PanelWidget::columnWidthsChanged, this, [this](PanelWidget* source) {
            PanelWidget* other = source == left_ ? right_ : left_;
            std::vector<int> widths;
            widths.reserve(4);
            for (int i = 0; i < 4; ++i) {
                widths.push_back(source->list()->header()->sectionSize(i));
            }
            other->setColumnWidths(widths);
        });
        connect(&w->panel(), &Panel::readDone, this, [this, w] { afterRead(w); });
        // commandLine_ is created further down in this method. That is fine because the lambda
        // reads the member when the signal arrives, not when it is connected.
        connect(&w->panel(), &Panel::commandLineEcho, this,
                [this](const QString& name) { commandLine_->echo(name); });
        connect(&w->panel(), &Panel::restartElevatedRequested, this, &MainForm::restartElevated);
        connect(&w->panel(), &Panel::readingChanged, this,
                [this, w](bool reading) { showReading(w, reading); });
        connect(&w->panel(), &Panel::readFailed, this, [this](const QString& folder, int error) {
            services_.dialogs.message(folder + QStringLiteral("\r\n") +
                                          platform::systemErrorText(error),
                                      platform::MessageIcon::Warning, platform::Ok);
        });
        // After the message, the refused text is replaced by the path the panel still shows.
        // Without this, the edit would name a folder that is not the one listed.
        connect(&w->panel(), &Panel::typedPathRefused, this,
                [this, w](const QString& text, int error) {
                    services_.dialogs.message(text + QStringLiteral("\r\n") +
                                                  platform::systemErrorText(error),
                                              platform::MessageIcon::Warning, platform::Ok);
                    w->pathEdit()->setText(w->panel().pathText());
                    w->pathLabel()->setText(w->panel().pathText());
                });
        w->list()->installEventFilter(this);
    }

    // The tool strip between the panels.
    toolStrip_ = new QWidget(central);
    auto* stripLayout = new QVBoxLayout(toolStrip_);
    stripLayout->setContentsMargins(4, 40, 4, 4);
    stripLayout->setSpacing(10);
    // loadLanguage sets the tooltips of these buttons by index, so a change of this order must be
    // repeated there.
    const std::pair<QString, QAction*> strip[] = {{QStringLiteral("A"), attributesAction},
                                                  {QStringLiteral("Z/U"), zipAction},
                                                  {QStringLiteral("Cf"), checksumAction},
                                                  {QStringLiteral("I/O"), redirectionAction},
                                                  {QStringLiteral("E/D"), encryptAction}};
    for (const auto& [caption, action] : strip) {
        auto* button = new QToolButton(toolStrip_);
        button->setText(caption);
        button->setFixedWidth(34);
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        stripLayout->addWidget(button);
        stripButtons_.push_back(button);
    }
    // Takes up the remaining height, which keeps the buttons together at the top of the strip.
    stripLayout->addStretch(1);

    auto* rightSide = new QWidget(central);
    auto* rightLayout = new QHBoxLayout(rightSide);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(toolStrip_);
    rightLayout->addWidget(right_, 1);

    splitter_ = new QSplitter(Qt::Horizontal, central);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(left_);
    splitter_->addWidget(rightSide);
    splitter_->setHandleWidth(5);
    shareLabel_ = new QLabel(central);
    shareLabel_->setFrameShape(QFrame::Box);
    shareLabel_->setAutoFillBackground(true);
    shareLabel_->hide();
    connect(splitter_, &QSplitter::splitterMoved, this, [this](int pos) {
        // pos is the handle's distance from the left edge, and max(1, ...) prevents a division by
        // zero while the splitter has no width. With pos 400 and a width of 1000, the label shows
        // 40.000%.
        const double share = 100.0 * pos / std::max(1, splitter_->width());
        if (share <= 1 || share >= 100.1) {
            return;
        }
        shareLabel_->setText(QString::number(share, 'f', 3) + QLatin1Char('%'));
        shareLabel_->adjustSize();
        // The label is a child of the central widget, not of the splitter, so the position is
        // converted first. Half its width is subtracted to centre it on the handle, which needs
        // the adjustSize call before it.
        shareLabel_->move(
            splitter_->mapTo(centralWidget(), QPoint(pos - shareLabel_->width() / 2, 4)));
        shareLabel_->show();
        shareLabel_->raise();
        // The ratio is the whole width divided by the left panel's: 1000 / 400 gives 2.5.
        // applySplitRatio divides by it again after a resize, so the share the user chose stays
        // the same in a window of another size.
        splitRatio_ = double(splitter_->width()) / std::max(1, left_->width());
        // The label is the timer's context object, so the call is dropped if the label is
        // destroyed before the time is up.
        QTimer::singleShot(800, shareLabel_, &QWidget::hide);
    });
    driveButtons_ = new DriveButtons(central);
    layout->addWidget(driveButtons_);
    layout->addWidget(splitter_, 1);

    shellNameEdit_ = new QLineEdit(central);
    shellNameEdit_->setReadOnly(true);
    layout->addWidget(shellNameEdit_);

    auto* bottom = new QHBoxLayout;
    bottomPath_ = new QLabel(central);
    commandLine_ = new CommandLineBox(central);
    // The edit fills its own background, as the box draws it beneath: a new text (at every
    // cursor move in a panel) then repaints the edit alone, not the whole box with its button.
    commandLine_->lineEdit()->setAutoFillBackground(true);
    bottom->addWidget(bottomPath_);
    bottom->addWidget(commandLine_, 1);
    layout->addLayout(bottom);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    QAction* const order[] = {viewAction,      editAction,   copyAction, moveAction,
                              newFolderAction, deleteAction, exitAction};
    // The buttons trigger the same actions as the keys, so there is one handler for both. NoFocus
    // leaves the keyboard with the panel when a button is clicked.
    for (QAction* action : order) {
        auto* button = new QPushButton(action->text(), central);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        buttons->addWidget(button, 1);
        functionButtons_.push_back(button);
    }
    layout->addLayout(buttons);
    setCentralWidget(central);
}

// menus_ and networkActions_ keep the order of creation, because loadLanguage finds their text
// lines by index: 0 to 4 for the menus, 23 to 25 for the network entries.
void MainForm::buildMenus() {
    QMenu* file = menuBar()->addMenu(QString::fromUtf8(builtInMenus[0]));
    file->addActions(
        {propertiesAction, attributesAction, checksumAction, associateAction, shellDialogAction});
    file->addSeparator();
    file->addAction(exitAction);
    QMenu* commands = menuBar()->addMenu(QString::fromUtf8(builtInMenus[1]));
    commands->addActions({searchAction, pictureSearchAction, consoleAction, refreshAction});
    QMenu* settings = menuBar()->addMenu(QString::fromUtf8(builtInMenus[2]));
    settings->addActions({settingsAction, addTabAction});
    QMenu* network = menuBar()->addMenu(QString::fromUtf8(builtInMenus[3]));
    networkActions_ = {connectNetworkAction, disconnectNetworkAction, remoteDesktopAction};
    network->addActions({connectNetworkAction, disconnectNetworkAction, remoteDesktopAction});
    QMenu* help = menuBar()->addMenu(QString::fromUtf8(builtInMenus[4]));
    help->addAction(aboutAction);
    menus_ = {file, commands, settings, network, help};
}

// Navigation, drive list and buttons must exist before the two chromes, which are given all three.
// The chromes in turn must exist before the configuration is read, since applyPanelSettings
// restores tabs and history through them.
void MainForm::buildDrives() {
    driveNavigation_ = std::make_unique<DriveNavigation>(services_.volumes, *shell_,
                                                         services_.dialogs, *driveStates_);
    driveList_.build(services_.volumes, *shell_, icons_.get(), knownSpace());
    driveButtons_->rebuild(driveList_);
    const PanelChrome::Services chromeServices{services_.volumes, *shell_,        *driveNavigation_,
                                               driveList_,        *driveButtons_, *driveStates_};
    for (PanelWidget* w : {left_, right_}) {
        auto* panelChrome = new PanelChrome(*w, chromeServices, this);
        chromes_[w == left_ ? 0 : 1] = panelChrome;
        panelChrome->fillPathBox();
        // The new figure is already known here, so the label is written without asking the drive
        // again. The other panel is updated as well when it shows a folder on the same drive; in
        // shell mode its label shows no drive at all.
        connect(panelChrome, &PanelChrome::spaceChanged, this, [this, w] {
            writeDriveSize(w, AskDrive::No);
            PanelWidget* other = w == left_ ? right_ : left_;
            if (!other->panel().state().shellMode &&
                other->panel().state().drive == w->panel().state().drive) {
                writeDriveSize(other, AskDrive::No);
            }
        });
    }
    // Done after the loop, because each chrome needs the panel of the opposite side.
    chromes_[0]->setOtherPanel(&right_->panel());
    chromes_[1]->setOtherPanel(&left_->panel());
    // The side is used directly as an index into chromes_, filled above with the left panel at 0
    // and the right at 1. The numbering of PanelSide must agree with that.
    connect(
        driveButtons_, &DriveButtons::driveClicked, this,
        [this](PanelSide side, const QString& drive) { chromes_[int(side)]->chooseDrive(drive); });
    connect(driveButtons_, &DriveButtons::computerClicked, this,
            [this](PanelSide side) { chromes_[int(side)]->openComputer(); });
    connect(addTabAction, &QAction::triggered, this, [this] { chrome(activePanel())->addTab(); });
    // The labels are written with AskDrive::No on purpose: asking again in answer to a change
    // would start a new inquiry for each answer. A drive button changes its look only for
    // NotResponding; every other state counts as responding.
    connect(driveStates_, &platform::DriveStates::changed, this, [this](const QString& drive) {
        for (PanelWidget* w : {left_, right_}) {
            if (w->panel().state().drive == drive) {
                writeDriveSize(w, AskDrive::No);
            }
        }
        driveButtons_->setResponding(drive, driveStates_->status(drive).health !=
                                                platform::DriveHealth::NotResponding);
    });
    mountWatcher_ = new platform::MountWatcher(this);
    connect(mountWatcher_, &platform::MountWatcher::mountTableChanged, this,
            &MainForm::rebuildDrives);
}

// The returned function hands out the space recorded for a drive at that moment. With
// AskDrive::Again it also requests a new inquiry first, whose result reaches the labels later
// through DriveStates::changed. It captures this, so it must not outlive the window.
platform::ShellNamespace::SpaceLookup MainForm::knownSpace(AskDrive ask) const {
    return [this, ask](const QString& drive) {
        if (ask == AskDrive::Again) {
            driveStates_->refresh(drive);
        }
        return driveStates_->status(drive).space;
    };
}

void MainForm::rebuildDrives() {
    // The mount table changes for many reasons that leave the drives as they were (a
    // container or an AppImage starting): only a changed list of drives moves panels.
    const auto driveNames = [](const DriveList& list) {
        QStringList names;
        for (const TalapDrivekFileEntry& entry : list.entries()) {
            names << entry.hosszunev;
        }
        return names;
    };
    // Compared without asking the drives: on a busy machine the table changes often, and an
    // unchanged list of drives asks none of them.
    DriveList rebuilt;
    rebuilt.build(services_.volumes, *shell_, icons_.get(), knownSpace(AskDrive::No));
    // The lists are compared by name and order. A change that leaves both as they were, for
    // instance in a drive's space alone, ends here and moves no panel.
    if (driveNames(rebuilt) == driveNames(driveList_)) {
        return;
    }
    rebuilt.build(services_.volumes, *shell_, icons_.get(), knownSpace());
    // The watches are stopped before the list is replaced, so that none stays on a folder whose
    // drive has just gone.
    for (PanelChrome* panelChrome : chromes_) {
        panelChrome->changeWatch().stop();
    }
    driveList_ = std::move(rebuilt);
    driveButtons_->rebuild(driveList_);
    for (PanelChrome* panelChrome : chromes_) {
        panelChrome->fillPathBox();
        // When followDriveChange returns false, the panel's button is pressed for the new set of
        // buttons and the watch stopped above is set up again here.
        if (!driveNavigation_->followDriveChange(panelChrome->panel())) {
            panelChrome->pressDriveButton();
            panelChrome->rewatch();
        }
    }
    writeDriveSize(left_);
    writeDriveSize(right_);
}

// Values are laid down in layers: designed size first, then the file, then the folders and items
// from the command line. Only when all three are settled are they applied to window and panels.
void MainForm::readConfiguration() {
    const QSize screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableSize()
                             : QSize(1920, 1080);
    // The designed size, as far as the screen allows.
    config_.width = std::min(1100, screen.width());
    config_.height = std::min(720, screen.height());
    const ConfigFile::ReadResult result = configFile_->read(config_, screen);
    if (!result.error.isEmpty()) {
        services_.dialogs.message(result.error, platform::MessageIcon::Warning, platform::Ok);
    }
    // On a first start the texts are loaded already here, ahead of the showEvent that otherwise
    // does it.
    if (result.firstStart) {
        loadLanguage();
    }
    PanelSetting* const panels[] = {&config_.leftPanel, &config_.rightPanel};
    bool itemGiven = false;
    // The first start folder belongs to the left panel, the second to the right, and further ones
    // are ignored. An empty or unusable entry leaves that panel's configured folder alone and
    // skips its item as well.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, startFolders_.size()); ++i) {
        // A folder on a drive that keeps silent is kept: its panel shows it as not responding.
        const QString folder = startFolders_[i];
        // waitFor gives no value when the drive stays silent until the deadline. value_or(true)
        // then treats the path as a folder; only a definite "no" drops it.
        if (folder.isEmpty() || !platform::DeadlineCall::waitFor<bool>(folder, [folder] {
                                     return platform::FolderListing::isFolder(folder);
                                 }).value_or(true)) {
            continue;
        }
        CommandLine::applyStartFolder(*panels[i], startFolders_[i], services_.volumes);
        const QString item = i < startItems_.size() ? startItems_[i] : QString();
        if (item.isEmpty()) {
            continue;
        }
        // The first file named gets the cursor of the active panel, another one the cursor of
        // the other panel.
        if (!itemGiven) {
            itemGiven = true;
            config_.leftActive = i == 0;
            config_.rememberedItem = item;
        } else {
            startNames_[i] = platform::Path::fromString(item).fileName();
        }
    }
    resize(config_.width, config_.height);
    move(config_.left, config_.top);
    // The active side is set before the panel settings are applied and the focus is given, so the
    // focus lands on the list of the panel marked as active.
    leftActive_ = config_.leftActive;
    left_->setActive(leftActive_);
    right_->setActive(!leftActive_);
    itemToRestore_ = config_.rememberedItem;
    applyPanelSettings(left_, config_.leftPanel);
    applyPanelSettings(right_, config_.rightPanel);
    (leftActive_ ? left_ : right_)->list()->setFocus();
}

// Puts one panel's stored settings into its state and controls without listing the folder. Setting
// changed leaves the reading to refreshChangedPanels, which runs on activation. The state must be
// filled first, since the tab caption, drive button and watch below use its folder and drive.
void MainForm::applyPanelSettings(PanelWidget* widget, const PanelSetting& setting) {
    widget->panel().setStartPosition(setting.folder, setting.drive, setting.sortColumn,
                                     setting.ascending);
    PanelState& state = widget->panel().state();
    // The first listing is unfiltered, and the box shows the mask it uses: "*" is offered
    // first when the stored list lacks it.
    QStringList masks = setting.filters;
    if (!masks.contains(QStringLiteral("*"))) {
        masks.prepend(QStringLiteral("*"));
    }
    widget->filterBox()->clear();
    widget->filterBox()->addItems(masks);
    widget->filterBox()->setCurrentIndex(int(masks.indexOf(QStringLiteral("*"))));
    state.filter = QStringLiteral("*");
    state.changed = true;

    PanelChrome* panelChrome = chrome(widget);
    // The active tab is captioned with the folder the panel lists first; it keeps its own
    // folder, which a click on it opens.
    QStringList captions = setting.tabCaptions;
    // The stored index may not fit the stored captions, so it is checked at both ends before a
    // caption is replaced.
    if (setting.activeTab >= 0 && setting.activeTab < captions.size()) {
        captions[setting.activeTab] = PanelTabs::folderCaption(state.folder);
    }
    panelChrome->tabs().restore(setting.tabs, captions, setting.activeTab);
    panelChrome->syncTabBar();
    panelChrome->history().restore(setting.history);
    panelChrome->pressDriveButton();
    panelChrome->selectPathBoxEntry();
    panelChrome->diskSpace().setDiskRoot(state.drive);
    // The watch is set up on the monitor's own thread: a folder on a mount that does not
    // answer holds up nothing here.
    panelChrome->changeWatch().watch(state.folder);
}

// The counterpart of applyPanelSettings. In shell mode the panel shows no folder of the file
// system, so folder and drive keep the values the setting already had, and the next start opens a
// real folder.
void MainForm::storePanelSettings(PanelWidget* widget, PanelSetting& setting) {
    const PanelState& state = widget->panel().state();
    setting.sortColumn = state.sortColumn;
    setting.ascending = state.ascending;
    if (!state.shellMode) {
        setting.folder = state.folder;
        setting.drive = services_.volumes.driveOf(state.folder);
    }
    setting.filters.clear();
    for (int i = 0; i < widget->filterBox()->count(); ++i) {
        setting.filters << widget->filterBox()->itemText(i);
    }
    PanelChrome* panelChrome = chrome(widget);
    setting.tabs = panelChrome->tabs().targets();
    setting.tabCaptions = panelChrome->tabs().captions();
    // The index is kept at 0 or above, so a bar without an active tab is stored as 0.
    setting.activeTab = std::max(0, panelChrome->tabs().active());
    setting.history = panelChrome->history().entries();
}

// May be called from several places as the program ends. While configWritten_ is set, a call
// returns at once; it also does so if the constructor has not yet created configFile_.
void MainForm::writeConfiguration() {
    if (configWritten_ || !configFile_) {
        return;
    }
    // Set before anything is collected or written, so a second call that arrives while the error
    // message below is open cannot start another write.
    configWritten_ = true;
    config_.width = width();
    config_.height = height();
    config_.top = y();
    config_.left = x();
    config_.leftActive = leftActive_;
    storePanelSettings(left_, config_.leftPanel);
    storePanelSettings(right_, config_.rightPanel);
    QString error;
    // A failure is shown only when the write supplied a text for it; the program goes on closing
    // in either case.
    if (!configFile_->write(config_, &error) && !error.isEmpty()) {
        services_.dialogs.message(error, platform::MessageIcon::Warning, platform::Ok);
    }
}

// Loads the language file for config_.english and rewrites the visible texts. It can run again at
// any time: where a text is missing because nothing is loaded, the caption the action has now is
// passed as the fallback, so it stays as it is.
void MainForm::loadLanguage() {
    const QString folder = QCoreApplication::applicationDirPath();
    language_.load(folder, config_.english);
    // The program's own texts, Qt's dialogs and the type names follow the same language.
    platform::InterfaceLanguage::apply(config_.english);
    for (size_t i = 0; i < menus_.size(); ++i) {
        menus_[i]->setTitle(text(int(i), QString::fromUtf8(builtInMenus[i])));
    }
    QAction* const order[] = {viewAction,      editAction,   copyAction, moveAction,
                              newFolderAction, deleteAction, exitAction};
    for (size_t i = 0; i < functionButtons_.size(); ++i) {
        const QString caption = text(9 + int(i), QString::fromUtf8(builtInButtons[i]));
        functionButtons_[i]->setText(caption);
        order[i]->setText(caption);
    }
    const QStringList headers{text(102, QStringLiteral("Név")), text(103, QStringLiteral("Kit")),
                              text(104, QStringLiteral("Méret")),
                              text(105, QStringLiteral("Dátum")), QStringLiteral("Attr")};
    // The places in the drive list are renamed before the loop below, since fillPathBox fills the
    // path boxes again and should find the new names.
    driveList_.renamePlaces(*shell_);
    for (PanelWidget* w : {left_, right_}) {
        w->panel().model().setColumnCaptions(headers);
        chrome(w)->fillPathBox();
        chrome(w)->retranslate();
        w->rootButton()->setToolTip(language_.text(166));
        w->upButton()->setToolTip(language_.text(167));
        w->historyButton()->setToolTip(text(150, QStringLiteral("History")));
        writeStatus(w);
        writeDriveSize(w);
    }
    propertiesAction->setText(text(72, propertiesAction->text()));
    attributesAction->setText(text(111, attributesAction->text()));
    checksumAction->setText(text(97, checksumAction->text()));
    searchAction->setText(text(16, searchAction->text()));
    consoleAction->setText(text(17, consoleAction->text()));
    settingsAction->setText(text(18, settingsAction->text()));
    addTabAction->setText(text(19, addTabAction->text()));
    pictureSearchAction->setText(text(98, pictureSearchAction->text()));
    aboutAction->setText(text(26, aboutAction->text()));
    associateAction->setText(text(80, associateAction->text()));
    shellDialogAction->setText(text(205, shellDialogAction->text()));
    refreshAction->setText(text(149, refreshAction->text()));
    for (size_t i = 0; i < networkActions_.size(); ++i) {
        networkActions_[i]->setText(text(23 + int(i), networkActions_[i]->text()));
    }
    // These tooltips fall back on the captions of the actions, which is why they are set after the
    // actions have been renamed.
    stripButtons_[0]->setToolTip(text(111, attributesAction->text()));
    stripButtons_[1]->setToolTip(text(85, QStringLiteral("Zip")) + QLatin1Char('\n') +
                                 text(84, QStringLiteral("UnZip")));
    stripButtons_[2]->setToolTip(text(179, checksumAction->text()));
    stripButtons_[3]->setToolTip(text(195, redirectionAction->text()));
    stripButtons_[4]->setToolTip(text(182, QStringLiteral("Titkosítás")) + QLatin1Char('\n') +
                                 text(183, QStringLiteral("Visszafejtés")));
    renameAction->setText(text(74, renameAction->text()));
    shortcutAction->setText(text(82, shortcutAction->text()));
    clipboardCopyAction->setText(text(95, clipboardCopyAction->text()));
    clipboardPasteAction->setText(text(96, clipboardPasteAction->text()));
    if (consoleCommands_) {
        consoleCommands_->retranslate();
    }
    if (shellCommands_) {
        shellCommands_->retranslate();
    }
    // Sent last, so that a listener finds the window's captions already in the new language.
    Q_EMIT languageLoaded();
}

// Prepares the first display and does nothing more once the first activation has run. Both panels
// are marked as changed, so that activation lists them whatever happened before.
void MainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (firstActivationDone_) {
        return;
    }
    left_->panel().state().changed = true;
    right_->panel().state().changed = true;
    loadLanguage();
    left_->panel().model().refreshHeader();
    right_->panel().model().refreshHeader();
    // Offscreen and some window managers never report the application as active.
    QTimer::singleShot(0, this, [this] {
        if (!firstActivationDone_) {
            onActivated();
        }
    });
}

// Runs at each activation of the application and once from showEvent. While the settings dialog is
// open nothing is lost: the panels keep their changed marks until a later call gets past this
// check.
void MainForm::onActivated() {
    // Deferred refreshes wait while the settings dialog is open.
    if (settingsCommands_ && settingsCommands_->isOpen()) {
        return;
    }
    if (!firstActivationDone_) {
        firstActivation();
    }
    refreshChangedPanels();
}

void MainForm::applyListColours() {
    // Stored as Windows colour values (0x00BBGGRR). The defaults, a white background and
    // black text, leave the style's own colours, so that dark styles stay readable.
    const auto colour = [](int value) {
        return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
    };
    for (PanelWidget* w : {left_, right_}) {
        QPalette palette = w->list()->palette();
        if (config_.listColor != 0xFFFFFF) {
            palette.setColor(QPalette::Base, colour(config_.listColor));
        }
        if (config_.listFont.color != 0) {
            palette.setColor(QPalette::Text, colour(config_.listFont.color));
        }
        w->list()->setPalette(palette);
    }
}

// One-time setup that needs the window on screen, because the column widths are computed from real
// panel widths. The flag is set first, so that an activation arriving during this work does not
// start it again.
void MainForm::firstActivation() {
    firstActivationDone_ = true;
    for (PanelWidget* w : {left_, right_}) {
        w->panel().state().rememberedName = Panel::lastComponent(w->panel().state().folder);
    }
    const FontSetting font = configFile_->readListFont(config_.listFont);
    config_.listFont = font;
    QFont listFont(font.name, font.size);
    listFont.setStyleHint(font.name == QLatin1String("Consolas") ||
                                  font.name == QLatin1String("Terminal")
                              ? QFont::Monospace
                              : QFont::SansSerif);
    left_->list()->setFont(listFont);
    right_->list()->setFont(listFont);
    applyListColours();
    // Must come before the column widths, since it changes the panel widths they are computed
    // from.
    applySplitRatio();
    // Half the panel for the name, as long as the other columns still fit beside it.
    const int others = 60 + 110 + 120 + 70;
    left_->list()->header()->resizeSection(
        0, std::max(140, std::min(left_->width() / 2 - toolStrip_->width() / 2,
                                  left_->width() - others)));
    right_->list()->header()->resizeSection(
        0, std::max(140, std::min(right_->width() / 2, right_->width() - others)));
    if (commandLine_->count() > 1) {
        commandLine_->setCurrentIndex(1);
    }
}

QComboBox* MainForm::commandLine() const {
    return commandLine_;
}

// Lists the panels marked as changed and decides where each cursor goes: to the remembered item at
// the start, to a file named on the command line, or otherwise to the reported item or its old
// place. Each panel takes just one of these ways.
void MainForm::refreshChangedPanels() {
    // This is the panel the configuration names, the one rememberedItem belongs to. setActivePanel
    // changes leftActive_ and leaves this value alone, so the two can differ once the user has
    // switched sides.
    PanelWidget* active = config_.leftActive ? left_ : right_;
    bool activeRead = false;
    for (PanelWidget* w : {left_, right_}) {
        PanelState& state = w->panel().state();
        if (!state.changed) {
            continue;
        }
        // Cleared before the listing is requested, so a change noticed while it is being read sets
        // the mark anew and is not lost.
        state.changed = false;
        // The cursor goes to the item another program changed, when it is still there; the
        // marks stay on the entries that still exist.
        const QString reported = chrome(w)->changeWatch().reportedPath();
        const bool selectRemembered = w == active && selectOnActivate_;
        activeRead = activeRead || w == active;
        if (selectRemembered) {
            // The selection waits for the finished listing, since the rows do not exist before.
            // The flag is checked again there because another call may have made the selection in
            // the meantime.
            w->panel().reread([this](const Panel::ReadOutcome&) {
                if (selectOnActivate_) {
                    selectRememberedItem();
                }
            });
            continue;
        }
        // exchange takes the name and empties its place, so the start file gets the cursor once
        // and later refreshes keep the user's position. A name that is not found gives a negative
        // row, which max turns into the first row.
        const QString startName = std::exchange(startNames_[w == left_ ? 0 : 1], QString());
        if (!startName.isEmpty()) {
            w->panel().reread([w, startName](const Panel::ReadOutcome&) {
                w->setCursorRow(std::max(0, w->panel().findRowByExactName(startName)));
            });
            continue;
        }
        w->rereadKeepingPlace(Panel::lastComponent(reported));
    }
    // When the active panel needed no reading, no callback will place the cursor, so it is done
    // here directly.
    if (!activeRead && selectOnActivate_) {
        selectRememberedItem();
    }
}

// Puts the cursor on itemToRestore_ after the start. An empty listing returns with
// selectOnActivate_ still set, so a later refresh tries again; after a selection the flag is
// cleared and the cursor is left to the user.
void MainForm::selectRememberedItem() {
    PanelWidget* w = config_.leftActive ? left_ : right_;
    const auto& entries = w->panel().state().entries;
    if (entries.empty()) {
        return;
    }
    // If the item is not found by any of the ways below, for example because it was deleted, the
    // last row is selected.
    int row = int(entries.size()) - 1;
    const QString& folder = w->panel().state().folder;
    // The folder itself was remembered when the cursor stood on its parent row, whose full
    // path it is.
    const bool parentRow =
        !w->panel().state().shellMode &&
        platform::Path::fromString(itemToRestore_) == platform::Path::fromString(folder);
    if (parentRow) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].isParent()) {
                row = int(i);
                break;
            }
        }
    } else if (!w->panel().state().shellMode && itemToRestore_.startsWith(folder)) {
        const int found = w->panel().findRowByExactName(itemToRestore_.mid(folder.size()));
        if (found >= 0 && entries[size_t(found)].longName() == itemToRestore_) {
            row = found;
        }
    } else {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].longName() == itemToRestore_) {
                row = int(i);
                break;
            }
        }
    }
    w->selectRow(row);
    w->list()->setFocus();
    selectOnActivate_ = false;
}

void MainForm::tellDriveDoesNotAnswer(const QString& path) {
    tellDriveDoesNotAnswer(path, dialogs());
}

// Besides showing the message, this asks for the drive's state anew, so that label and button
// follow if it has changed. The message appears through the given dialogs, which lets a window
// other than this one show it.
void MainForm::tellDriveDoesNotAnswer(const QString& path, platform::Dialogs& over) {
    driveStates_->refresh(volumes().driveOf(path));
    over.message(platform::DeadlineCall::notAnsweringText(platform::DeadlineCall::driveOf(path),
                                                          config_.english),
                 platform::MessageIcon::Warning, platform::Ok);
}

// A panel in shell mode is not read again here; only its size label is rewritten. Folder panels
// keep cursor and marks through rereadKeepingPlace.
void MainForm::refreshPanels() {
    for (PanelWidget* w : {left_, right_}) {
        if (!w->panel().state().shellMode) {
            w->rereadKeepingPlace();
        }
        writeDriveSize(w);
    }
}

// Sets the panels back to equal shares, since a ratio of 2.0 gives the left one half of the width.
// rebuildDrives does nothing when the drives are the same, so panels in shell mode are read again
// separately.
void MainForm::refreshPlaces() {
    splitRatio_ = 2.0;
    applySplitRatio();
    rebuildDrives();
    for (PanelWidget* w : {left_, right_}) {
        if (w->panel().state().shellMode) {
            w->panel().reread();
        }
    }
}

// Brings the surroundings of a panel in line with a listing that has just finished. The chrome
// goes first, then the path, the status and the drive size.
void MainForm::afterRead(PanelWidget* w) {
    chrome(w)->afterRead();
    const Panel& panel = w->panel();
    w->pathLabel()->setText(panel.pathText());
    w->pathEdit()->setText(panel.pathText());
    // The line above the command line names the shell place the active panel shows.
    if (w == activePanel()) {
        shellNameEdit_->setText(panel.state().shellMode ? panel.state().shellPath : QString());
    }
    writeStatus(w);
    writeDriveSize(w);
    PanelWidget* other = w == left_ ? right_ : left_;
    // A listing often follows a copy or a deletion, which changes the free space for both panels
    // when they show the same drive.
    if (services_.volumes.driveOf(panel.state().folder) ==
        services_.volumes.driveOf(other->panel().state().folder)) {
        writeDriveSize(other);
    }
    updateBottomPath();
}

// Chooses who shows the messages of a separate window. If the main window's dialogs are widget
// dialogs, the window uses its own; any other implementation stays in charge, so that no message
// bypasses it.
platform::Dialogs& MainForm::windowDialogs(platform::WidgetDialogs& own) {
    if (dynamic_cast<platform::WidgetDialogs*>(&services_.dialogs) == nullptr) {
        return services_.dialogs;
    }
    return own;
}

void MainForm::writeStatus(PanelWidget* w) {
    const QString fileWord = language_.text(169);
    const QString folderWord = language_.text(168);
    const QString status =
        StatusLine::text(w->panel().state(), w->selectedRows(), fileWord, folderWord);
    // An empty status is written only for an empty listing. Otherwise the label keeps its present
    // text.
    if (!status.isEmpty() || w->panel().state().entries.empty()) {
        w->statusLabel()->setText(status);
    }
}

// Writes what is known about the drive without waiting for it. In shell mode there is no drive to
// measure, so the name of the computer place stands there instead.
void MainForm::writeDriveSize(PanelWidget* w, AskDrive ask) {
    const PanelState& state = w->panel().state();
    if (state.shellMode) {
        w->driveSizeLabel()->setText(shell_->displayName(platform::ShellNamespace::computer()));
        return;
    }
    // Before the first listing the folder may be empty; the root then decides the drive. If no
    // volume is found for it, the drive's own path serves as the name.
    const QString drive =
        services_.volumes.driveOf(state.folder.isEmpty() ? QStringLiteral("/") : state.folder);
    const auto volume = services_.volumes.volume(drive);
    const QString name = volume ? platform::Volumes::displayName(*volume) : drive;
    // The answer comes later when the drive is asked anew; changed() writes the label again.
    const platform::DriveStatus status = driveStates_->status(drive);
    if (ask == AskDrive::Again) {
        driveStates_->refresh(drive);
    }
    if (status.health == platform::DriveHealth::NotResponding) {
        w->driveSizeLabel()->setText(name + QStringLiteral("  ") +
                                     platform::Texts(config_.english).text("(not responding)"));
        return;
    }
    // Both values stay empty when the drive has not reported its space yet, so that the label can
    // tell "unknown" from zero bytes free.
    std::optional<double> freeBytes;
    std::optional<double> totalBytes;
    if (status.space) {
        freeBytes = double(status.space->freeBytes);
        totalBytes = double(status.space->totalBytes);
    }
    w->driveSizeLabel()->setText(StatusLine::driveSizeLabel(
        name, freeBytes, totalBytes, language_.freeSpaceBefore(), language_.freeSpaceAfter()));
}

void MainForm::showReading(PanelWidget* w, bool reading) {
    Panel& panel = w->panel();
    if (!reading) {
        // Ended without a listing (dropped by Esc or refused): show what the panel holds.
        w->pathLabel()->setText(panel.pathText());
        writeStatus(w);
        return;
    }
    // The target is either a shell place, shown by its display name, or a folder, shown with a
    // closing slash: "/mnt/data" becomes "/mnt/data/".
    QString target = panel.readingTarget();
    if (platform::ShellNamespace::isPlace(target)) {
        target = shell_->displayName(target);
    } else if (!target.endsWith(QLatin1Char('/'))) {
        target += QLatin1Char('/');
    }
    w->pathLabel()->setText(target);
    w->statusLabel()->setText(
        platform::Texts(config_.english).text("Reading %1 ... (Esc stops)").arg(target));
}

// leftActive_ is changed first, because rememberCursorItem ignores a panel that is not the active
// one and updateBottomPath shows the active panel's path. The signal comes last, when everything
// agrees.
void MainForm::setActivePanel(PanelWidget* panel) {
    leftActive_ = panel == left_;
    left_->setActive(leftActive_);
    right_->setActive(!leftActive_);
    rememberCursorItem(panel);
    updateBottomPath();
    Q_EMIT activePanelChanged();
}

void MainForm::rememberCursorItem(PanelWidget* w) {
    // The item under the cursor of the active panel is the one the next start selects.
    if (w != activePanel()) {
        return;
    }
    const int row = w->currentRow();
    const auto& entries = w->panel().state().entries;
    // Without a valid cursor row, as in an empty listing, the item remembered before is kept.
    if (row >= 0 && size_t(row) < entries.size()) {
        config_.rememberedItem = entries[size_t(row)].longName();
    }
}

void MainForm::updateBottomPath() {
    const QString path = activePanel()->panel().pathText() + QLatin1Char('>');
    bottomPath_->setText(path);
    bottomPath_->setToolTip(path);
}

// Called when a row is chosen in the list or by the popup menu. The panel becomes active first, so
// that commands started afterwards work on it. Folders leave the command line and myFileName
// unchanged; only files are echoed.
void MainForm::echoSelection(PanelWidget* w) {
    setActivePanel(w);
    const int row = w->currentRow();
    const auto& entries = w->panel().state().entries;
    if (row >= 0 && size_t(row) < entries.size()) {
        const TFileEntry& e = entries[size_t(row)];
        if (e.ShellNameSpace) {
            shellNameEdit_->setText(e.longName());
        }
        if (e.IsFile) {
            config_.myFileName = e.longName();
            commandLine_->echo(e.RealName);
        }
    }
    writeStatus(w);
    updateBottomPath();
}

void MainForm::switchPanels() {
    PanelWidget* to = leftActive_ ? right_ : left_;
    // The marks of both panels stay; only the cursor changes sides.
    const int count = to->panel().model().rowCount();
    // The cursor returns to where it was in the other panel, or to the remembered row if there is
    // none. A row outside the listing becomes 0: with 5 rows, a remembered row of 7 gives 0.
    int row = to->currentRow() >= 0 ? to->currentRow() : to->panel().state().rememberedRow;
    if (row < 0 || row >= count) {
        row = 0;
    }
    const auto& entries = to->panel().state().entries;
    // Row 0 is also the result for an empty listing, so the size is checked before the entry is
    // touched. On the parent row, the last part of the target folder is remembered instead of the
    // row's own name.
    if (row < int(entries.size()) && entries[size_t(row)].isParent()) {
        to->panel().state().rememberedName = Panel::lastComponent(to->panel().state().targetFolder);
    }
    to->setCursorRow(row);
    to->list()->setFocus();
    setActivePanel(to);
    if (row < int(entries.size())) {
        commandLine_->echo(entries[size_t(row)].RealName);
    }
}

// The file commands decide whether the window may go. If they refuse, the event is ignored and the
// window stays open.
void MainForm::closeEvent(QCloseEvent* event) {
    if (!fileCommands_->mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

// Qt's own layout runs first. Then the ratio is applied again, so both panels grow or shrink in
// proportion, and the filter boxes are left without selected text.
void MainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    applySplitRatio();
    left_->filterBox()->lineEdit()->deselect();
    right_->filterBox()->lineEdit()->deselect();
}

// Turns the stored ratio back into widths. With a splitter width of 1005, a ratio of 2.5 and a
// handle of 5, the left panel gets 402 and the right side 598. Without a width or with a ratio of
// zero nothing is done, which also prevents the division by zero.
void MainForm::applySplitRatio() {
    const int total = splitter_->width();
    if (total <= 0 || splitRatio_ <= 0) {
        return;
    }
    const int leftWidth = int(total / splitRatio_);
    splitter_->setSizes({leftWidth, total - leftWidth - splitter_->handleWidth()});
}

// Esc stops the work of the active panel only; a reading in the other one goes on. The event is
// passed on afterwards.
void MainForm::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        activePanel()->panel().stopWork();
    }
    QMainWindow::keyReleaseEvent(event);
}

// A wheel event during a rename puts the cursor back on the remembered row and ends the renaming
// state. The result is always false, so the event still reaches the list.
bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    Q_UNUSED(watched);
    if (event->type() == QEvent::Wheel) {
        PanelWidget* w = activePanel();
        if (w->panel().state().renaming) {
            w->setCursorRow(w->panel().state().rememberedRow);
            w->panel().state().renaming = false;
        }
    }
    return false;
}

void MainForm::restartElevated(const QString& folder) {
    shellCommands_->restartElevated(folder);
}

void MainForm::showAbout() {
    const QString version = windowTitle().trimmed();
    services_.dialogs.message(
        version + QLatin1Char('\n') + text(196, QStringLiteral("Kétpaneles fájlkezelő")) +
            QStringLiteral("\n\n") + text(28, QStringLiteral("Konfigurációs fájl:")) +
            QLatin1Char(' ') + configPath_ + QLatin1Char('\n') +
            text(29, QStringLiteral("Programfájl:")) + QLatin1Char(' ') +
            QCoreApplication::applicationFilePath() + QStringLiteral("\n\n") +
            text(197, QStringLiteral("Minden jog fenntartva.")),
        platform::MessageIcon::Information, platform::Ok,
        text(26, QStringLiteral("A Tandrel névjegye")));
}

// Fills one host structure and gives it to the three command objects, so they reach panels,
// dialogs and settings without knowing this window. The structure must be complete before the
// first of them is created.
void MainForm::buildFileCommands() {
    FileCommandHost host;
    host.left = &left_->panel();
    host.right = &right_->panel();
    host.active = [this] { return &activePanel()->panel(); };
    host.selectedRows = [this](const Panel& panel) { return widgetOf(&panel)->selectedRows(); };
    host.dialogs = &services_.dialogs;
    // Built afresh at each call, so a change in the settings takes effect with the next command.
    host.settings = [this] {
        return CommandSettings{config_.english,       config_.confirmCopy, config_.confirmMove,
                               config_.confirmDelete, config_.threadCopy,  config_.threadMove,
                               config_.threadDelete};
    };
    // Each operation gets its own progress display, owned by the caller through the unique_ptr.
    // The language is set at creation, from the setting of that moment.
    host.makeUi = [this](bool holdWindows) {
        auto ui = std::make_unique<platform::ProgressOperationUi>(this);
        ui->setHoldsWindows(holdWindows);
        ui->setEnglish(config_.english);
        return ui;
    };
    host.resolve = [this](const QString& name) { return shell_->resolve(name); };
    host.jobs = jobs_;
    host.window = this;
    host.text = [this](int line, const QString& builtIn) { return text(line, builtIn); };
    host.languageLoaded = [this] { return language_.isLoaded(); };
    host.driveDoesNotAnswer = [this](const QString& path) { tellDriveDoesNotAnswer(path); };

    fileCommands_ = std::make_unique<FileCommands>(host);
    renamer_ = std::make_unique<Renamer>(host, left_, right_);
    attributeCommand_ = std::make_unique<AttributeCommand>(host);
    connect(copyAction, &QAction::triggered, fileCommands_.get(),
            &FileCommands::MasolasActionExecute);
    connect(moveAction, &QAction::triggered, fileCommands_.get(),
            &FileCommands::AthelyezesActionExecute);
    connect(newFolderAction, &QAction::triggered, fileCommands_.get(),
            &FileCommands::UjKonyvtarLetrehozasaActionExecute);
    connect(deleteAction, &QAction::triggered, fileCommands_.get(),
            &FileCommands::TorlesActionExecute);
    // The panel is looked up when the action is triggered, so the rename works on the side that is
    // active then.
    connect(renameAction, &QAction::triggered, this,
            [this] { renamer_->AtnevezesProc(activePanel()); });
    connect(attributesAction, &QAction::triggered, attributeCommand_.get(),
            &AttributeCommand::FileAttrActionExecute);
}

// The entries use the same actions as keys and buttons, so a command has one handler wherever it
// is started. One menu object serves both panels.
void MainForm::buildPopupMenu() {
    using Entry = PanelPopupEntries::Entry;
    popupMenu_ = new PanelPopupMenu(
        [this](int line, const QString& builtIn) { return text(line, builtIn); }, this);
    const std::pair<Entry, QAction*> commands[] = {
        {Entry::View, viewAction},     {Entry::Edit, editAction},
        {Entry::Rename, renameAction}, {Entry::Copy, copyAction},
        {Entry::Move, moveAction},     {Entry::NewFolder, newFolderAction},
        {Entry::Delete, deleteAction}, {Entry::Zip, zipAction},
        {Entry::Exit, exitAction}};
    for (const auto& [entry, action] : commands) {
        popupMenu_->setCommand(entry, action);
    }
    for (PanelWidget* w : {left_, right_}) {
        popupMenu_->attach(w);
    }
    // Choosing a row through the menu makes its panel active by way of echoSelection, so that an
    // entry picked next works on that side.
    connect(popupMenu_, &PanelPopupMenu::rowPicked, this, &MainForm::echoSelection);
}
