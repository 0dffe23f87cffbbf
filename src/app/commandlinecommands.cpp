/*
 * Keeps a history of the commands run from the box, walks the box through it, and inserts quoted
 * names and paths from the active panel. The history file is read on a worker at construction and
 * merged in afterwards; each command that ConsoleCommands reports then passes through commandRan()
 * into the history, the box and save(). Saves run on workers that share one Writer, whose two
 * counters tell whether a state still waits to be written. The walking keys arrive as window
 * shortcuts or, inside the box, through the event filter.
 */
#include "app/commandlinecommands.h"

#include "app/consolecommands.h"
#include "app/mainform.h"

#include "console/shellquote.h"
#include "console/ui/commandlinebox.h"
#include "platform/dialogs.h"
#include "platform/texts.h"
#include "platform/workerthreads.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Writes the history on workers, newest state last: a worker that finds a newer state written
// already leaves it. One for the program, so that waitForSaves() knows every write.
struct Writer {
    // Guards the fields below. A worker holds it during the file write as well, so two of them
    // cannot write at the same time.
    std::mutex mutex;
    std::condition_variable done;
    QStringList entries;
    // Goes up by one with each save(); when written equals it, no state is waiting.
    unsigned generation = 0;
    unsigned written = 0;
};

// Each worker holds a reference of its own, so one still running while the program's statics are
// destroyed keeps a valid Writer.
std::shared_ptr<Writer> writer() {
    static const std::shared_ptr<Writer> one = std::make_shared<Writer>();
    return one;
}

} // namespace

// The form must already have its box, its menus and its ConsoleCommands, because all three are
// used here.
CommandLineCommands::CommandLineCommands(MainForm& form)
    : QObject(&form), form_(form), box_(form.commandLineBox()) {
    previousAction = new QAction(&form);
    nextAction = new QAction(&form);
    nameAction = new QAction(&form);
    pathAction = new QAction(&form);
    folderAction = new QAction(&form);
    previousAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Ctrl+X cuts files everywhere but in the box, where the event filter walks with it.
    // Enter on the main keyboard and on the keypad.
    nameAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    pathAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Enter)});
    folderAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    menu_ = new QMenu(&form);
    for (QAction* action : {previousAction, nextAction, nameAction, pathAction, folderAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        // Added to the form itself, the actions do not depend on the menu for their shortcuts.
        form.addAction(action);
        menu_->addAction(action);
    }
    form.mainMenu(MainForm::MainMenu::Commands)->addMenu(menu_);
    connect(previousAction, &QAction::triggered, this, &CommandLineCommands::previous);
    connect(nextAction, &QAction::triggered, this, &CommandLineCommands::next);
    connect(nameAction, &QAction::triggered, this, &CommandLineCommands::insertName);
    connect(pathAction, &QAction::triggered, this, &CommandLineCommands::insertPath);
    connect(folderAction, &QAction::triggered, this, &CommandLineCommands::insertFolder);
    connect(form.consoleCommands(), &ConsoleCommands::commandLineRun, this,
            &CommandLineCommands::commandRan);
    connect(box_, &CommandLineBox::edited, this, [this] { history_.endWalk(); });
    // Keys can arrive at the combo box or at the line edit inside it, so both are watched.
    box_->installEventFilter(this);
    box_->lineEdit()->installEventFilter(this);
    connect(&form, &MainForm::languageLoaded, this, &CommandLineCommands::retranslate);
    retranslate();

    // The file is read on a worker: the configuration folder may sit on a slow mount.
    const QPointer<CommandLineCommands> self(this);
    // The path is worked out here, before the worker starts. The result is posted to the
    // application object because this one may be gone by then; self is tested in the posted call,
    // on the thread this object lives in, so it cannot vanish between the test and the use.
    platform::WorkerThreads::detach([self, path = historyPath()] {
        const QStringList entries = console::CommandHistory::load(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, entries] {
                if (self) {
                    self->historyRead(entries);
                }
            },
            Qt::QueuedConnection);
    });
}

QString CommandLineCommands::historyPath() {
    return ConfigFile::configFolderPath() + QLatin1Char('/') +
           QLatin1String(console::CommandHistory::FileName);
}

void CommandLineCommands::retranslate() {
    const platform::Texts texts = platform::Texts::current();
    previousAction->setText(texts.text("Previous command"));
    // The shortcut column shows the key the box takes itself.
    nextAction->setText(texts.text("Next command") + QStringLiteral("\tCtrl+X"));
    nameAction->setText(texts.text("Name to the command line"));
    pathAction->setText(texts.text("Full path to the command line"));
    folderAction->setText(texts.text("Folder to the command line"));
    menu_->setTitle(texts.text("Command line"));
}

void CommandLineCommands::historyRead(const QStringList& entries) {
    // Commands may have run before the file was read, so its entries are merged in rather than
    // replacing the history.
    history_.merge(entries);
    box_->setHistory(history_.entries());
}

void CommandLineCommands::commandRan(const QString& command) {
    history_.add(command);
    box_->commandRan();
    // This follows add(), so that the box's list includes the new command.
    box_->setHistory(history_.entries());
    save();
}

// Hands the present history to a worker as a new generation. With two quick saves, generation goes
// from 0 to 2; if both come before a worker gets the lock, the first worker writes the second
// state and sets written to 2, and the other finds the counters equal and returns.
void CommandLineCommands::save() {
    const std::shared_ptr<Writer> shared = writer();
    {
        const std::lock_guard lock(shared->mutex);
        shared->entries = history_.entries();
        ++shared->generation;
    }
    platform::WorkerThreads::detach([shared, path = historyPath()] {
        const std::lock_guard lock(shared->mutex);
        if (shared->written == shared->generation) {
            return;
        }
        // A history that cannot be written is no reason to stop a command: it stays in memory.
        if (ConfigFile::createConfigFolder() == 0) {
            (void)console::CommandHistory::save(path, shared->entries);
        }
        // This is set after a failed write too, so that waitForSaves() does not sit out its time
        // limit for it.
        shared->written = shared->generation;
        shared->done.notify_all();
    });
}

bool CommandLineCommands::waitForSaves() {
    const std::shared_ptr<Writer> shared = writer();
    std::unique_lock lock(shared->mutex);
    // With no save made yet both counters are 0 and the answer is true at once. The wait releases
    // the mutex, which the workers need in order to finish.
    return shared->done.wait_for(lock, std::chrono::seconds(10),
                                 [&shared] { return shared->written == shared->generation; });
}

void CommandLineCommands::previous() {
    // When there is no older command the text stays as it is, but the box still takes the focus.
    if (const std::optional<QString> command = history_.older(box_->currentText())) {
        box_->showCommand(*command);
    }
    box_->setFocus(Qt::OtherFocusReason);
}

void CommandLineCommands::next() {
    if (const std::optional<QString> command = history_.newer()) {
        box_->showCommand(*command);
    }
    box_->setFocus(Qt::OtherFocusReason);
}

// The parent entry counts as well: its path is the folder above the one shown. On false,
// insertName() and insertPath() do nothing and show no message.
bool CommandLineCommands::cursorEntry(QString* name, QString* path) const {
    PanelWidget* widget = form_.activePanel();
    const PanelState& state = widget->panel().state();
    const int row = widget->currentRow();
    // A negative row means that there is no cursor; the second test keeps the index inside the
    // listing.
    if (row < 0 || std::size_t(row) >= state.entries.size()) {
        return false;
    }
    const TFileEntry& entry = state.entries[std::size_t(row)];
    if (entry.ShellNameSpace && !entry.isParent()) {
        return false; // a place of its own has no path
    }
    *name = entry.RealName;
    *path = entry.isParent() ? Panel::parentFolder(state.folder) : entry.longName();
    // /home/ becomes /home, while the size test keeps / itself from becoming empty.
    while (path->size() > 1 && path->endsWith(QLatin1Char('/'))) {
        path->chop(1);
    }
    return !path->isEmpty();
}

void CommandLineCommands::insertName() {
    QString name;
    QString path;
    if (cursorEntry(&name, &path)) {
        box_->insert(console::ShellQuote::name(name));
    }
}

void CommandLineCommands::insertPath() {
    QString name;
    QString path;
    if (cursorEntry(&name, &path)) {
        box_->insert(console::ShellQuote::word(path));
    }
}

void CommandLineCommands::insertFolder() {
    const PanelState& state = form_.activePanel()->panel().state();
    if (state.shellMode || state.folder.isEmpty()) {
        form_.dialogs().message(
            platform::Texts::current().text("The active panel shows no folder."),
            platform::MessageIcon::Information, platform::Ok);
        return;
    }
    QString folder = state.folder;
    // Closing slashes go as in cursorEntry(), and the root folder stays /.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    box_->insert(console::ShellQuote::word(folder));
}

// Qt sends a key that may be a shortcut first as ShortcutOverride. Accepting that makes it come
// again as an ordinary KeyPress instead of triggering the window's action, and only the second
// event does the work; acting on both would walk two steps.
bool CommandLineCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out because the modifiers are compared for equality below, which
    // also keeps Ctrl+Shift+X from walking.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool walk =
        mods == Qt::ControlModifier && (key->key() == Qt::Key_X || key->key() == Qt::Key_E);
    const bool escape = mods == Qt::NoModifier && key->key() == Qt::Key_Escape;
    if (!walk && !escape) {
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The box takes these keys before the window's shortcuts (Ctrl+X would cut files).
        event->accept();
        return true;
    }
    if (escape) {
        form_.activePanel()->list()->setFocus(Qt::ShortcutFocusReason);
    } else if (key->key() == Qt::Key_X) {
        next();
    } else {
        previous();
    }
    // The key is not passed on: at Ctrl+X the line edit would cut its selected text.
    return true;
}
