#include "app/consolecommands.h"

#include "app/drivecalls.h"
#include "app/mainform.h"

#include "console/commandline.h"
#include "console/commandlist.h"
#include "console/consoletexts.h"
#include "console/datafiles.h"
#include "console/programlookup.h"
#include "console/terminal.h"
#include "console/toolstarter.h"
#include "console/ui/redirectionwindow.h"
#include "console/ui/toolsbar.h"
#include "platform/deadlinecall.h"
#include "platform/defaultapplication.h"
#include "platform/dialogs.h"
#include "platform/folderlisting.h"
#include "platform/ui/widgetdialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

ConsoleCommands::ConsoleCommands(MainForm& form, platform::Launcher& launcher,
                                 std::function<QString()> activeFolder)
    : findProgram(console::ProgramLookup::find), defaultApplication(platform::defaultApplication),
      form_(form), launcher_(launcher), activeFolder_(std::move(activeFolder)),
      table_(console::ToolsTable::load(console::DataFiles::find(console::ToolsTable::FileName))) {
    bar_ = new ToolsBar(table_, &form);
    form.addToolBar(Qt::TopToolBarArea, bar_);
    connect(bar_, &ToolsBar::toolClicked, this, &ConsoleCommands::runTool);
    connect(form.redirectionAction, &QAction::triggered, this,
            &ConsoleCommands::openRedirectionWindow);
    connect(form.consoleAction, &QAction::triggered, this, &ConsoleCommands::openTerminal);
    // Enter and keypad Enter reach the combo box, which has the focus and hands keys to its
    // line edit directly, past any filter there; a double click reaches the line edit. Both
    // are taken before the widget sees them (the combo box would pass Enter on a second time).
    form.commandLine()->installEventFilter(this);
    form.commandLine()->lineEdit()->installEventFilter(this);
    loadCommandLineItems();
}

ConsoleCommands::~ConsoleCommands() = default;

void ConsoleCommands::retranslate() {
    const LanguageTable& language = form_.language();
    bar_->retranslate([&language](int line, const QString& builtIn) {
        return language.isLoaded() ? language.text(line) : builtIn;
    });
}

void ConsoleCommands::loadCommandLineItems() {
    // red.txt: the command-line box's items, in the file's order.
    const QString path = console::DataFiles::find(QStringLiteral("red.txt"));
    if (path.isEmpty()) {
        return;
    }
    const console::CommandList::Loaded loaded =
        console::CommandList::load(path, console::CommandList::RedirectionLimit, false);
    if (loaded.status == console::CommandList::Status::Loaded) {
        form_.commandLine()->addItems(loaded.lines);
    }
}

void ConsoleCommands::warn(const QString& text) {
    form_.dialogs().message(text, platform::MessageIcon::Warning, platform::Ok);
}

void ConsoleCommands::openRedirectionWindow() {
    // Message boxes stand over the console window: over the main window they would bring it
    // in front of the console.
    platform::WidgetDialogs windowDialogs;
    TWindow window(TWindow::Services{form_.language(), form_.windowDialogs(windowDialogs),
                                     launcher_, form_.config().english, form_.configPath(),
                                     [] { return platform::FolderListing::currentFolder(); },
                                     QString()},
                   &form_);
    windowDialogs.setParent(&window);
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

void ConsoleCommands::openTerminal() {
    // The terminal starts in the panel's folder, which may sit on a mount that does not answer.
    const QString folder = activeFolder_();
    const console::Terminal terminal =
        console::Terminal::fromEnvironment(launcher_, form_.config().english);
    const auto deadline = platform::DeadlineCall::deadlineFromNow();
    askDrive<console::Terminal::Result>(
        form_, QStringLiteral("terminal"), folder,
        [terminal, folder, deadline] {
            if (!platform::FolderListing::isFolder(folder) ||
                platform::DeadlineCall::isPast(deadline)) {
                console::Terminal::Result gone;
                gone.folderGone = true;
                gone.error = ENOENT;
                return gone;
            }
            return terminal.open(folder);
        },
        [this, folder](const console::Terminal::Result& result) {
            if (result.error == 0) {
                return;
            }
            const console::ConsoleTexts texts(form_.config().english);
            warn(result.folderGone ? texts.folderGone(folder, result.error)
                                   : texts.terminalNotInstalled(result.tried, result.error));
        });
}

void ConsoleCommands::runCommandLine() {
    using Result = console::CommandLine::Result;
    const QString folder = activeFolder_();
    const QString text = form_.commandLine()->currentText();
    if (!text.trimmed().isEmpty()) {
        Q_EMIT commandLineRun(text);
    }
    // The command starts in the panel's folder, and a name of it opens the file: both wait for
    // the folder's mount, so they run on a worker. The typed text stays in the box.
    platform::Launcher* launcher = &launcher_;
    const auto deadline = platform::DeadlineCall::deadlineFromNow();
    platform::DeadlineCall::of(*this, QStringLiteral("commandLine"))
        .start<Result>(
            folder,
            [text, folder, launcher, deadline] {
                if (!platform::FolderListing::isFolder(folder) ||
                    platform::DeadlineCall::isPast(deadline)) {
                    Result gone;
                    gone.kind = Result::Kind::FolderGone;
                    gone.error = ENOENT;
                    return gone;
                }
                return console::CommandLine::run(text, folder, *launcher);
            },
            [this, folder](std::optional<Result> result) {
                const console::ConsoleTexts texts(form_.config().english);
                if (!result) {
                    form_.tellDriveDoesNotAnswer(folder);
                } else if (result->kind == Result::Kind::FolderGone) {
                    warn(texts.folderGone(folder, result->error));
                } else if (result->kind == Result::Kind::Failed) {
                    warn(result->errorText);
                }
            });
}

void ConsoleCommands::runTool(const console::ToolButton& tool) {
    switch (tool.kind) {
    case console::ToolButton::Kind::Terminal:
        openTerminal();
        return;
    case console::ToolButton::Kind::Refresh:
        form_.refreshPlaces();
        return;
    case console::ToolButton::Kind::Programs:
        break;
    }
    // Tools start where the program is: the folder a panel read last, which may sit on a
    // mount that does not answer.
    const QString current = platform::FolderListing::currentFolder();
    const console::ToolStarter starter(
        {launcher_, console::Terminal::fromEnvironment(launcher_, form_.config().english),
         findProgram, defaultApplication});
    const QStringList programs = table_.programs(QString::fromLatin1(tool.name));
    const auto deadline = platform::DeadlineCall::deadlineFromNow();
    askDrive<console::ToolStarter::Result>(
        form_, QStringLiteral("tool"), current,
        [starter, programs, current, deadline] {
            const QString folder =
                platform::FolderListing::isFolder(current) ? current : QDir::homePath();
            if (platform::DeadlineCall::isPast(deadline)) {
                console::ToolStarter::Result late;
                late.started = true; // nothing is started: the user was told why
                return late;
            }
            return starter.start(programs, folder);
        },
        [this](const console::ToolStarter::Result& result) {
            if (!result.started) {
                warn(console::ConsoleTexts(form_.config().english)
                         .toolNotInstalled(result.tried, result.error));
            }
        });
}

bool ConsoleCommands::eventFilter(QObject* watched, QEvent* event) {
    // Enter alone: with Ctrl or Shift it puts names into the command (CommandLineCommands).
    const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
    const bool enter = key != nullptr &&
                       (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                       (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter || event->type() == QEvent::MouseButtonDblClick) {
        runCommandLine();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
