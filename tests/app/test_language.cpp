// One language at a time: every window, opened in each interface language through its real
// command, shows texts of that language only: titles, labels, buttons, menus, tool tips, list
// headers, and every message that passes through Dialogs.
//
// Adding a window: add a row to windowRows() below, with the window's name and what the hand
// does in the main window to open it (the action it triggers, after selecting what it needs in
// the fixture's folders). While the row runs, every window that comes up is collected and then
// closed, except that a driver registered for its class (Walk::drivers) may first work it to
// reach the windows behind it (the zip window's Unzip brings up the conflict window). A text
// that is the same in both languages, a proper name, or what the system says goes into the
// `allowed` table with its reason.
//
// How a text is judged: the words of each language are those of its language file and of its
// side of the text table (platform/texttable.cpp), and for English also the system's English
// word list; a word of one language only must not appear in the other language's interface,
// and no Hungarian accented letter appears in the English one. Texts looked up in the table but
// missing from it fail too.
#include "mainformfixture.h"

#include "app/commandlinecommands.h"
#include "app/comparecommands.h"
#include "app/drivemenucommand.h"
#include "app/hotlistcommand.h"
#include "app/linkcommand.h"
#include "app/multirenamecommand.h"
#include "app/newfilecommand.h"
#include "app/packcommand.h"
#include "app/panelpopupmenu.h"
#include "app/permanentdeletecommand.h"
#include "app/quickviewcommand.h"
#include "app/shellcommands.h"
#include "app/trashcommands.h"
#include "app/verifycommand.h"
#include "archive/memorystream.h"
#include "archive/ui/zipform.h"
#include "archive/zipfile.h"
#include "checksum/ui/checksumform.h"
#include "checksum/ui/verifyform.h"
#include "compare/synclistmodel.h"
#include "compare/ui/syncform.h"
#include "console/datafiles.h"
#include "console/toolstable.h"
#include "console/toolstarter.h"
#include "console/ui/redirectionwindow.h"
#include "encryption/ui/encryptedform.h"
#include "encryption/ui/passwordpanel.h"
#include "fileops/ui/attrform.h"
#include "fileops/ui/multirenameform.h"
#include "fileops/ui/propertiesdialog.h"
#include "platform/accounts.h"
#include "platform/applications.h"
#include "platform/interfacelanguage.h"
#include "platform/texts.h"
#include "platform/texttable.h"
#include "search/ui/picturesearchform.h"
#include "search/ui/searchform.h"
#include "settings/styletable.h"
#include "settings/ui/setform.h"
#include "viewer/ui/imageform.h"
#include "viewer/ui/quickviewpanel.h"
#include "viewer/ui/viewerfind.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Texts allowed in either language, and why. Each is taken out of a text before its words are
// judged.
struct Allowed {
    // In `allowed` this is UTF-8 text cut out of what a window shows; in `dataLists` it is the
    // object name of a list, compared whole.
    const char* text;
    const char* why;
};
// The cutting is case-sensitive, which is why the font sample stands here in both cases, and it
// also happens inside longer words: "FAT" would turn "FATAL" into "AL". Keep an entry as long and
// as specific as it can be, since whatever it removes is no longer judged.
const Allowed allowed[] = {
    {"Tandrel", "the program's name"},
    {"x64", "the program's build, in its window title"},
    {"Cf", "a caption of the tool strip, the same in both languages (so are A, Z/U, I/O, E/D)"},
    {"árvíztűrőtükörfúrógép", "the font sample: it shows the letters the interface needs"},
    {"ÁRVÍZTŰRŐTÜKÖRFÚRÓGÉP", "the font sample"},
    {"ZED", "the search window's zip, encrypt and delete button, the same in both languages"},
    {"x-terminal-emulator", "a program's name, among the terminals tried"},
    {"gnome-terminal", "a program's name"},
    {"konsole", "a program's name"},
    {"xfce4-terminal", "a program's name"},
    {"xterm", "a program's name"},
    {"TwoFish", "the cipher's name, in the search results archive window"},
    {"FAT", "a file system's name, in the synchronise window"},
    {"smb://", "an address scheme, the same in every language"},
    {"sftp://", "an address scheme"},
    {"ftp://", "an address scheme"},
    {"dav://", "an address scheme"},
};

// Lists whose rows are the user's data, not the program's texts, by object name.
const Allowed dataLists[] = {
    {"IPCLBOX", "the console window's command lists: the lines of ipcred.txt and ipcrun.txt, "
                "commands the user keeps and edits, with their notes"},
};

// The English word list of the system (package wamerican): an English text that nobody put in
// the table is caught by its words.
const char* const englishWordList = "/usr/share/dict/american-english";

// Any one of these in a word makes it foreign to the English interface, even when no vocabulary
// has the word.
const QString hungarianLetters = QString::fromUtf8("áéíóöőúüűÁÉÍÓÖŐÚÜŰ");

// Lower-cases the text and splits it at every run of characters that are not letters. "&Add 2
// files" gives "add" and "files"; "E/D" gives nothing, as single letters are dropped. An ampersand
// inside a word splits it too: "E&xit" leaves "xit". The vocabulary is built with this same
// function, so both sides of the comparison are cut alike.
QStringList wordsOf(const QString& text) {
    static const QRegularExpression nonLetters(QStringLiteral("[^\\p{L}]+"));
    QStringList words;
    for (const QString& word : text.toLower().split(nonLetters, Qt::SkipEmptyParts)) {
        if (word.size() > 1) {
            words << word;
        }
    }
    return words;
}

// Looks beside the test executable and returns no lines when the file cannot be opened. That
// failure is silent here; the vocabulary is simply left without these words.
QStringList languageFileLines(bool english) {
    QFile file(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
               LanguageTable::fileName(english));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n")));
}

// The words that belong to one language only.
struct Vocabulary {
    // A word found in both languages is in neither set and can never be reported. Adding a word to
    // one language's sources can therefore make it stop counting for the other.
    QSet<QString> englishOnly;
    QSet<QString> hungarianOnly;

    // Fills a full set for each language from all the sources first and subtracts only at the end;
    // a subtraction made earlier would miss the words that a later source brings in.
    Vocabulary() {
        QSet<QString> english;
        QSet<QString> hungarian;
        const auto add = [](QSet<QString>& into, const QString& text) {
            for (const QString& word : wordsOf(text)) {
                into.insert(word);
            }
        };
        for (const QString& line : languageFileLines(true)) {
            add(english, line);
        }
        for (const QString& line : languageFileLines(false)) {
            add(hungarian, line);
        }
        // Each pair feeds both languages, so a new row in the text table widens the vocabulary
        // with no change here.
        for (const platform::TextPair& pair : platform::textTable()) {
            add(english, QString::fromUtf8(pair.english));
            add(hungarian, QString::fromUtf8(pair.hungarian));
        }
        QFile list(QString::fromLatin1(englishWordList));
        if (list.open(QIODevice::ReadOnly)) {
            // Lower-case entries only: the capitalised ones are names.
            for (const QByteArray& line : list.readAll().split('\n')) {
                // Only a to z pass, which also drops entries with an apostrophe or an accent. The
                // letters are plain ASCII, so fromLatin1 reads them correctly. The list goes into
                // the English set alone.
                if (line.size() > 1 && std::all_of(line.begin(), line.end(),
                                                   [](char c) { return c >= 'a' && c <= 'z'; })) {
                    english.insert(QString::fromLatin1(line));
                }
            }
        }
        // Example: with "file" and "name" in English and "név" and "file" in Hungarian,
        // englishOnly is "name", hungarianOnly is "név", and "file" belongs to neither.
        englishOnly = english - hungarian;
        hungarianOnly = hungarian - english;
    }
};

// What the system says: never judged.
QStringList systemTexts() {
    // Collects names and messages that come from the machine and not from the program, so that the
    // result does not depend on who runs the test or on what is installed. The texts are cut out
    // wherever they occur, like those in `allowed`.
    QStringList texts;
    // The user's and the group's names (the properties window's owner).
    if (const passwd* user = ::getpwuid(::getuid())) {
        texts << QString::fromLocal8Bit(user->pw_name);
    }
    if (const group* g = ::getgrgid(::getgid())) {
        texts << QString::fromLocal8Bit(g->gr_name);
    }
    // The applications' own names and commands (the open-with list, the association).
    for (const char* type : {"text/plain", "application/octet-stream"}) {
        // The command line goes in whole beside the name, as one text; its separate words are not
        // added.
        for (const platform::Application& app :
             platform::Applications::forType(QString::fromLatin1(type))) {
            texts << app.name << app.commandLine;
        }
    }
    // The programs the tools toolbar tries (named when none is installed).
    const console::ToolsTable tools = console::ToolsTable::load(
        console::DataFiles::find(QString::fromLatin1(console::ToolsTable::FileName)));
    // Each candidate command is split into its arguments, and only the words that start with a
    // letter and are longer than one character are kept. From "tool -e /opt/x" that is "tool": the
    // option would cut odd pieces out of other texts, and a path is removed later by the path
    // pattern.
    for (const console::ToolButton& button : console::ToolsTable::buttons()) {
        for (const QString& entry : tools.programs(button.name)) {
            for (const QString& word : console::ToolStarter::argumentsOf(entry)) {
                if (word.size() > 1 && word.front().isLetter()) {
                    texts << word;
                }
            }
        }
    }
    // The system's messages for error numbers 1 to 133, in the wording that this process gets from
    // strerror, since a failure message may quote one of them.
    for (int error = 1; error < 134; ++error) {
        texts << QString::fromLocal8Bit(std::strerror(error));
    }
    for (int i = 0; i < StyleTable::Count; ++i) {
        texts << StyleTable::caption(i) << StyleTable::name(i); // the styles' proper names
    }
    texts << QFontDatabase::families(); // the fonts' names
    // Longest first, so that a text is taken out whole before a shorter one inside it.
    std::sort(texts.begin(), texts.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return texts;
}

// Every text a window shows, with where it was seen.
struct Seen {
    // A trail for the failure message, built up as row, window class, widget class and object
    // name; it plays no part in the judging.
    QString where;
    QString text;
};

// Every text enters the list through here. Rich text is reduced to what the reader sees, otherwise
// tag and attribute names would be judged as words. Texts of white space alone are dropped.
void addText(std::vector<Seen>& out, const QString& where, QString text) {
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    if (!text.trimmed().isEmpty()) {
        out.push_back({where, text});
    }
}

// Walks a menu and its submenus recursively, extending the trail with " > " and the caption at
// each level, so that a wrong entry deep down can be found from the message.
void collectActions(std::vector<Seen>& out, const QString& where, const QList<QAction*>& actions) {
    for (QAction* action : actions) {
        if (action->isSeparator()) {
            continue;
        }
        addText(out, where + QStringLiteral(" action"), action->text());
        // Qt answers with the caption, without its ampersand, when an action has no tool tip of
        // its own. Such a tip says nothing new and is left out.
        if (action->toolTip() != action->text() &&
            action->toolTip() != QString(action->text()).remove(QLatin1Char('&'))) {
            addText(out, where + QStringLiteral(" action tip"), action->toolTip());
        }
        if (action->menu() != nullptr) {
            collectActions(out, where + QStringLiteral(" > ") + action->text(),
                           action->menu()->actions());
        }
    }
}

// Takes the texts of this one widget and not of its children; collectWindow calls it for each of
// them. The first matching type in the chain decides, so a new widget kind with texts of its own
// needs a branch here or its texts go unseen.
void collectWidget(std::vector<Seen>& out, const QString& window, QWidget* w) {
    const QString where = window + QStringLiteral(": ") +
                          QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                          w->objectName();
    addText(out, where + QStringLiteral(" tip"), w->toolTip());
    if (auto* label = qobject_cast<QLabel*>(w)) {
        addText(out, where, label->text());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        addText(out, where, button->text());
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        addText(out, where, box->title());
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Only the placeholder is the program's text; the content of the edit box belongs to the
        // user.
        addText(out, where + QStringLiteral(" placeholder"), edit->placeholderText());
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        // The special value text is what a spin box shows in place of its minimum.
        addText(out, where + QStringLiteral(" special"), spin->specialValueText());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // An editable box holds what the user typed (paths, masks, commands).
        if (!combo->isEditable()) {
            for (int i = 0; i < combo->count(); ++i) {
                addText(out, where + QStringLiteral(" item"), combo->itemText(i));
                addText(out, where + QStringLiteral(" item tip"),
                        combo->itemData(i, Qt::ToolTipRole).toString());
            }
        }
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            addText(out, where + QStringLiteral(" tab"), tabs->tabText(i));
            addText(out, where + QStringLiteral(" tab tip"), tabs->tabToolTip(i));
        }
    } else if (auto* menu = qobject_cast<QMenu*>(w)) {
        addText(out, where, menu->title());
    }
    // Separate from the chain above, because the views have no branch there. Headers are taken
    // from any view, while rows are taken only from the widget lists below.
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view != nullptr && view->model()) {
        QAbstractItemModel* model = view->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            addText(out, where + QStringLiteral(" header"),
                    model->headerData(column, Qt::Horizontal).toString());
        }
        // Fixed lists (sections, choices); the lists of files hold the fixture's names.
        const bool data =
            std::any_of(std::begin(dataLists), std::end(dataLists),
                        [w](const Allowed& a) { return w->objectName() == QLatin1String(a.text); });
        // Only the first column and at most 50 rows are read, and in a tree only the top level,
        // because the index is asked for without a parent. A text in another column or deeper in
        // the tree is not seen here.
        if (!data && (qobject_cast<QListWidget*>(w) || qobject_cast<QTreeWidget*>(w))) {
            for (int row = 0; row < std::min(model->rowCount(), 50); ++row) {
                addText(out, where + QStringLiteral(" row"),
                        model->index(row, 0).data().toString());
            }
        }
    }
    // The entries of a menu are gathered by collectWindow under the menu's title; taking them here
    // too would list them twice.
    if (!qobject_cast<QMenu*>(w)) {
        collectActions(out, where, w->actions());
    }
}

// Puts together all the texts of one window: its title, its own widgets, its menu bar and its
// menus. It reads the state of the moment, which is why Walk calls it once when a window appears
// and again when the window is done.
std::vector<Seen> collectWindow(QWidget* top, const QString& name) {
    std::vector<Seen> out;
    addText(out, name + QStringLiteral(": title"), top->windowTitle());
    collectWidget(out, name, top);
    // A menu that pops up as a window of its own (the drive menu, the hotlist) shows its
    // entries.
    if (auto* menu = qobject_cast<QMenu*>(top)) {
        collectActions(out, name, menu->actions());
    }
    // The search goes through all levels of children. A QMenu is a window to Qt, so its window()
    // is not the top widget and it needs the second condition to be let in.
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // Hidden ones too: a page, a menu or a button shows when its moment comes. A window of
        // its own (the settings dialog the main window keeps) is collected when it is open.
        if (w->window() == top || qobject_cast<QMenu*>(w)) {
            collectWidget(out, name, w);
        }
    }
    if (auto* menuBar = top->findChild<QMenuBar*>()) {
        collectActions(out, name + QStringLiteral(" menu bar"), menuBar->actions());
    }
    for (QMenu* menu : top->findChildren<QMenu*>()) {
        collectActions(out, name + QStringLiteral(" menu ") + menu->title(), menu->actions());
    }
    return out;
}

// Decides which windows the walk has to collect and close. The main window is left out because the
// test collects it once itself and it must stay open for the following rows. Popup menus do count.
bool isOwnWindow(QWidget* w, QWidget* mainWindow) {
    if (w == mainWindow || !w->isVisible() || !w->isWindow()) {
        return false;
    }
    const Qt::WindowType type = w->windowType();
    // Tool tips come and go on their own, and closing them is not the walk's business.
    if (type == Qt::ToolTip || type == Qt::Desktop) {
        return false;
    }
    // The drop-down lists of combo boxes.
    return std::strcmp(w->metaObject()->className(), "QComboBoxPrivateContainer") != 0;
}

// Runs one command: collects the texts of every window that comes up meanwhile, works it when
// a driver knows its class, and closes it.
class Walk {
public:
    // Works a window that just came up; returns when it may be closed (null: at once). The walk
    // keeps running the event loop meanwhile, so the windows the work brings up are handled.
    using Driver = std::function<std::function<bool()>(QWidget&)>;

    // Keeps references only, so the window and the scripted dialogs must outlive the walk.
    Walk(MainForm& form, platform::ScriptedDialogs& dialogs) : form_(form), dialogs_(dialogs) {}

    using Drivers = std::map<QString, Driver>;

    // Drivers for every row, by class name; a row's own ones come first.
    Drivers drivers;
    // Grows over all the rows and is not emptied by run(); the test judges it once, after the last
    // row.
    std::vector<Seen> seen;

    // Runs the command, and the event loop until every window it opened is closed and every
    // job ended.
    void run(const QString& row, const std::function<void()>& command,
             const Drivers& rowDrivers = {}) {
        row_ = row;
        rowDrivers_ = rowDrivers;
        // Done before the command, so that the calls read at the end are this row's. A row must
        // therefore queue its scripted answers inside its own command, which runs later.
        dialogs_.clear();
        QTimer poll;
        // With an interval of zero the timer fires on each turn of whichever event loop is
        // running, including the nested one of a modal window. That is how a window gets handled
        // while command() is still blocked inside it.
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, &form_, [this] { handleWindows(); });
        poll.start();
        // For a modal window this returns only after handleWindows has closed it; for the others
        // it returns at once and the loop below does the waiting.
        command();
        QElapsedTimer clock;
        clock.start();
        // Jobs are waited for as well as windows, because a job may end with a message or open
        // another window. The 20 seconds start when the command has returned, so time spent in a
        // modal window inside it is not counted.
        while ((form_.jobs().anyRunning() || anyOpen()) && clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        poll.stop();
        // Reached after the time limit as well. The row's name tells which command left the
        // window, and the walk goes on to collect the row's messages.
        EXPECT_FALSE(anyOpen()) << row_.toStdString() << ": a window stayed open";
        // Messages and questions that go through Dialogs open no window in the test; they are
        // recorded as calls, so their texts are picked up here.
        for (const platform::ScriptedDialogs::Call& call : dialogs_.calls) {
            addText(seen, row_ + QStringLiteral(": Dialogs title"), call.title);
            addText(seen, row_ + QStringLiteral(": Dialogs"), call.text);
            addText(seen, row_ + QStringLiteral(": Dialogs filter"), call.filter);
        }
    }

private:
    // The pointer becomes null when the window is deleted, or when the walk lets go of it. An
    // empty mayClose means that the window may be closed on the same turn.
    struct Open {
        QPointer<QWidget> window;
        std::function<bool()> mayClose;
    };

    // Asks Qt and not the walk's own list, so a window that has come up but has not been handled
    // yet also keeps run() waiting.
    bool anyOpen() const {
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
                           [this](QWidget* w) { return isOwnWindow(w, &form_); });
    }

    // One turn of the walk, in two passes: first every new window is collected and given to its
    // driver, then at most one finished window is collected again and closed. It is called many
    // times for a single window, so the drivers keep their progress in shared state.
    void handleWindows() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // A closed window's entry holds null, so a window that the program keeps and shows
            // again later counts as new and is collected again.
            const bool known = std::any_of(open_.begin(), open_.end(),
                                           [w](const Open& o) { return o.window.data() == w; });
            if (!isOwnWindow(w, &form_) || known) {
                continue;
            }
            // The class name is the key to the drivers, and the drivers cast the window to that
            // class without a check. A driver filed under the wrong name would work on an object
            // of another type.
            const QString className = QString::fromLatin1(w->metaObject()->className());
            // What it shows as it comes up, then what it shows when it is done.
            for (Seen& s : collectWindow(w, row_ + QStringLiteral(" / ") + className)) {
                seen.push_back(std::move(s));
            }
            const auto own = rowDrivers_.find(className);
            const auto common = drivers.find(className);
            // The row's driver replaces the common one, they do not both run. For the viewer,
            // "view in hex" switches the mode through its own driver, while "view (F3)" falls back
            // on the common one, which only waits for loading.
            const Driver* driver = own != rowDrivers_.end()  ? &own->second
                                   : common != drivers.end() ? &common->second
                                                             : nullptr;
            // The window enters the list only after its driver has returned. A driver should
            // therefore not run an event loop itself; it leaves clicks to later() and reports
            // through the function it returns.
            open_.push_back({w, driver != nullptr ? (*driver)(*w) : nullptr});
        }
        // Collected when they are done, and closed; the newest first, as a modal window
        // stands over the ones before it.
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            // mayClose is asked only while the window is visible, and once per turn, which lets a
            // driver use it to take its next step. A window that is not ready is passed over and
            // the older ones are still looked at.
            if (!it->window || !it->window->isVisible() || (it->mayClose && !it->mayClose())) {
                continue;
            }
            QWidget* window = it->window;
            const QString name = row_ + QStringLiteral(" / ") +
                                 QString::fromLatin1(window->metaObject()->className());
            // The second collection catches what the work brought up, such as results and status
            // texts. Texts that did not change are recorded twice under the same trail and are
            // merged by removeDuplicates in the test.
            for (Seen& s : collectWindow(window, name)) {
                seen.push_back(std::move(s));
            }
            // Let go before closing, as closing can run code or delete the window; from here on
            // only the local pointer is used.
            it->window = nullptr;
            close(window);
            return; // closing ends a nested event loop: look again on the next turn
        }
    }

    // reject() ends a dialog's exec() as if it had been cancelled, so closing does not accept what
    // the dialog offers. Other windows get an ordinary close.
    static void close(QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->reject();
        } else {
            w->close();
        }
    }

    MainForm& form_;
    platform::ScriptedDialogs& dialogs_;
    QString row_;
    Drivers rowDrivers_;
    // Entries stay after their window has closed, with a null pointer; both passes skip them.
    std::vector<Open> open_;
};

// Does it on the next turn of the event loop: a click that opens a modal window must not run
// inside the walk's own handling, which the window's loop would then wait for.
void later(const std::function<void()>& work) {
    // No object is tied to the timer, so the work runs even if its window is gone by then. Whoever
    // captures a widget has to keep it alive or guard it, as clickThenWait does with QPointer.
    QTimer::singleShot(0, work);
}

// Null when the window has no child of that type and object name, so a renamed widget shows up at
// the place of use.
template <typename W> W* named(QWidget& window, const char* objectName) {
    return window.findChild<W*>(QLatin1String(objectName));
}

// Clicks the button on the next turn, then the window may close once done() holds.
std::function<bool()> clickThenWait(QAbstractButton* button, std::function<bool()> done) {
    // The flag is shared by the delayed click and the returned function. It is set after
    // mouseClick returns, and a click that opens a modal window returns only once that window is
    // closed, so the window behind it is held open until then.
    auto clicked = std::make_shared<bool>(false);
    later([button = QPointer<QAbstractButton>(button), clicked] {
        if (button) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        *clicked = true;
    });
    // Both conditions are needed: before the click nothing is running yet, and done() alone would
    // let the window close before its work began. If the button has disappeared, the flag is set
    // all the same and the walk does not hang.
    return [clicked, done = std::move(done)] { return *clicked && done(); };
}

// The home trash of the freedesktop layout. It relies on XDG_DATA_HOME pointing into a folder made
// for the test, because one of the rows deletes this folder with everything in it.
QString trashFolder() {
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
}

// One item in the home trash, with its record.
void trashAnItem() {
    // An item consists of two files: the data under files/ and a record under info/ with the same
    // name plus ".trashinfo". The record says where the item came from and when it was deleted,
    // and both parts must carry matching names.
    QDir().mkpath(trashFolder() + QStringLiteral("/files"));
    QDir().mkpath(trashFolder() + QStringLiteral("/info"));
    writeFile(trashFolder() + QStringLiteral("/files/gone.txt"), "gone");
    writeFile(trashFolder() + QStringLiteral("/info/gone.txt.trashinfo"),
              "[Trash Info]\nPath=/tmp/gone.txt\nDeletionDate=2024-01-02T03:04:05\n");
}

// The viewer's find: once the file is shown, Ctrl+F, and the walk goes on when the search
// has ended.
std::function<bool()> findInViewer(QWidget& window) {
    // The returned function runs in two stages over many turns: it waits until the file is loaded
    // and starts the find once, then it waits for the search to end. The text to look for comes
    // from the answer that the row has queued in inputAnswers.
    auto* viewer = static_cast<TImageForm*>(&window);
    auto asked = std::make_shared<bool>(false);
    return [viewer, asked] {
        if (!viewer->busy() && !*asked) {
            *asked = true;
            // The flag is set before this call, so a turn of the event loop during the find's
            // question cannot start a second one.
            viewer->find()->findAction()->trigger();
        }
        return *asked && !viewer->find()->running();
    };
}

// The name leads every text collected in the row, so it should tell a reader how to bring the
// window up. The drivers default to none, which leaves the common ones from addDrivers in charge.
struct WindowRow {
    const char* name;
    std::function<void(MainForm&, platform::ScriptedDialogs&)> open;
    // What the hand does inside the windows that come up, by class name.
    Walk::Drivers drivers = {};
};

// All the rows of one language run on the same window and the same files, in table order, and the
// second language uses the files again. A row that changes a folder, a file or a setting needed
// later has to put it back.
class LanguageTest : public MainFormFixture {
protected:
    LanguageTest() {
        addVolume("/");
        // same.txt is in both panels' folders, so copying it meets an existing file. The folder
        // "pack" stands for a selection that is not a file.
        makeTree({"left/", "right/", "left/alfa.txt", "left/same.txt", "right/same.txt",
                  "left/pack/", "left/pack/same.txt", "left/broken.zip", "left/beta.dat"});
        writeFile(path("left/alfa.txt"), "one\ntwo\n");
        writeFile(path("left/beta.dat"), QByteArray("\x01\x02\x03", 3));
        // Named like an archive but with plain text inside, to bring out the failure message of
        // unzipping.
        writeFile(path("left/broken.zip"), "not an archive");
        // The single entry has the name of a file that is already there, which gives unzipping its
        // name conflict.
        makeArchive(path("left/pack.zip"), "same.txt");
        ::mkfifo(QFile::encodeName(path("left/pipe")).constData(), 0644);
        leftFolder = path("left");
        rightFolder = path("right");
        // No program is installed: the tools, the terminal and remote desktop say so.
        launcher.installed = QStringList();
    }

    // Writes an archive of one entry with three bytes of data. The content is of no interest to
    // the rows; the entry's name is what produces the conflict.
    static void makeArchive(const QString& archive, const QByteArray& entry) {
        archive::ZipFile zip;
        zip.open(archive, archive::ZipFile::OpenMode::Write);
        archive::MemoryStream data(std::vector<std::uint8_t>{'z', 'i', 'p'});
        zip.add(data, entry, 1700000000);
        zip.close();
    }

    // Starts the window in the wanted language by editing the configuration on disk before the
    // program reads it, the way a saved setting would arrive.
    std::unique_ptr<MainForm> startIn(bool english) {
        writeConfig();
        QFile config(ConfigFile::configFilePath());
        EXPECT_TRUE(config.open(QIODevice::ReadWrite));
        // Depends on writeConfig producing "type=1", the English setting. Should that text change,
        // the replacement finds nothing and the window starts in the wrong language; the test
        // checks config().english right after the start for this reason.
        const QByteArray chosen = config.readAll().replace("type=1", english ? "type=1" : "type=0");
        // The old content is dropped before the new is written, and the file is closed before
        // startForm so that the program finds the whole text.
        config.resize(0);
        config.write(chosen);
        config.close();
        return startForm();
    }

    // The texts of the fixture itself (its folders and file names).
    QStringList fixtureTexts() const {
        // Names stand here with and without their extension, because a window may show either. The
        // test sorts by length, so "alfa.txt" is removed before "alfa" could leave a stray "txt"
        // behind. Since "left" and "right" are cut too, these two English words are not judged.
        return {dir.path(),
                QStringLiteral("alfa.txt"),
                QStringLiteral("gone.txt"),
                QStringLiteral("sums.md5"),
                QStringLiteral("same.txt"),
                QStringLiteral("pack.zip"),
                QStringLiteral("broken.zip"),
                QStringLiteral("beta.dat"),
                QStringLiteral("pipe"),
                QStringLiteral("alfa"),
                QStringLiteral("pack"),
                QStringLiteral("beta"),
                QStringLiteral("left"),
                QStringLiteral("right")};
    }

    // One row per window: what the hand does to open it.
    static std::vector<WindowRow> windowRows() {
        // Wrapped so that the rows can capture it by value; the table is returned from this
        // function and its rows must not refer to anything local.
        const auto select = [](MainForm& form, const QStringList& names) {
            selectInLeftPanel(form, names);
        };
        return {
            {"main window", [](MainForm&, platform::ScriptedDialogs&) {}},
            {"panel popup menu",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.popupMenu()->openFromKeyboard(form.activePanel());
             }},
            {"view (F3)",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.viewAction->trigger();
             }},
            {"view a FIFO",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"pipe"});
                 form.viewAction->trigger();
             }},
            {"copy question and name conflict (F5)",
             [select](MainForm& form, platform::ScriptedDialogs& dialogs) {
                 select(form, {"same.txt"});
                 // Agrees to the copy question, so that the copy starts and runs into the same.txt
                 // of the right folder.
                 dialogs.messageAnswers.push_back(platform::Yes);
                 form.copyAction->trigger();
             }},
            {"move question (F6)",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 // No agreement is queued here, nor in the delete row below: later rows still
                 // select alfa.txt, so the file has to stay where it is.
                 select(form, {"alfa.txt"});
                 form.moveAction->trigger();
             }},
            {"delete question (F8)",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.deleteAction->trigger();
             }},
            {"new folder (F7)",
             [](MainForm& form, platform::ScriptedDialogs&) { form.newFolderAction->trigger(); }},
            {"attributes",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.attributesAction->trigger();
             },
             // The file's date by the program's rule, not the system locale's, and so the
             // date to set.
             {{"TAttrForm",
               [](QWidget& window) {
                   // Checks the shape, for instance "2024.01.02 03:04", and not a certain date, as
                   // the file is made when the test runs. The first ten characters, "2024.01.02",
                   // must equal the date offered for setting.
                   const auto& form = static_cast<TAttrForm&>(window);
                   const QString date = form.ChangeDate->text();
                   EXPECT_TRUE(QRegularExpression(
                                   QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}$"))
                                   .match(date)
                                   .hasMatch())
                       << date.toStdString();
                   EXPECT_EQ(form.DatePicker->text().toStdString(), date.left(10).toStdString());
                   // An empty function tells the walk that there is nothing to wait for.
                   return std::function<bool()>();
               }}}},
            {"properties (F2)",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"beta.dat"});
                 form.propertiesAction->trigger();
             },
             // The type's name comes from the shared MIME database in the interface language.
             {{"PropertiesDialog",
               [](QWidget& window) {
                   // A driver gets only the window, so it asks the current texts which language is
                   // running.
                   const auto* properties = static_cast<PropertiesDialog*>(&window);
                   EXPECT_EQ(properties->value(QStringLiteral("type")),
                             platform::Texts::current().english() ? QStringLiteral("unknown")
                                                                  : QStringLiteral("ismeretlen"));
                   return std::function<bool()>();
               }}}},
            {"open with",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.associateAction->trigger();
             }},
            {"zip window, unzip name conflict",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 // This row names no driver of its own, so the common one for TZipForm presses
                 // Unzip; the same goes for the broken archive below.
                 select(form, {"pack.zip"});
                 form.zipAction->trigger();
             }},
            {"zip window, unzip failure",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"broken.zip"});
                 form.zipAction->trigger();
             }},
            {"checksum window",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.checksumAction->trigger();
             }},
            {"encryption window",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.encryptAction->trigger();
             }},
            {"search window",
             [](MainForm& form, platform::ScriptedDialogs&) { form.searchAction->trigger(); }},
            {"picture search window",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 form.pictureSearchAction->trigger();
             }},
            {"console window",
             [](MainForm& form, platform::ScriptedDialogs&) { form.redirectionAction->trigger(); }},
            {"settings dialog",
             [](MainForm& form, platform::ScriptedDialogs&) { form.settingsAction->trigger(); }},
            {"about",
             [](MainForm& form, platform::ScriptedDialogs&) { form.aboutAction->trigger(); }},
            {"shell dialog",
             [](MainForm& form, platform::ScriptedDialogs&) { form.shellDialogAction->trigger(); }},
            {"connect network drive",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 form.connectNetworkAction->trigger();
             }},
            {"disconnect network drive",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 form.disconnectNetworkAction->trigger();
             }},
            {"remote desktop",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 form.remoteDesktopAction->trigger();
             }},
            {"paste from an empty clipboard",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 // Emptied here because an earlier row or another program may have left something
                 // on the clipboard.
                 QApplication::clipboard()->clear();
                 form.clipboardPasteAction->trigger();
             }},
            {"copy with nothing selected",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {});
                 form.copyAction->trigger();
             }},
            {"get association",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.shellCommands()->getAssocAction->trigger();
             }},
            {"a tool of the toolbar that is not installed",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 // The fixture's launcher reports no program as installed, so the click ends in a
                 // message and starts nothing.
                 QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("CalcToolButton")),
                                   Qt::LeftButton);
             }},
            {"terminal that is not installed",
             [](MainForm& form, platform::ScriptedDialogs&) { form.consoleAction->trigger(); }},
            {"view in hex",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"beta.dat"});
                 form.viewAction->trigger();
             },
             {{"TImageForm",
               [](QWidget& window) {
                   auto* viewer = static_cast<TImageForm*>(&window);
                   auto asked = std::make_shared<bool>(false);
                   // Three stages seen over several turns: while the file loads the answer is no;
                   // then the switch to hex is triggered once; after that the answer is yes as
                   // soon as the viewer is idle again. Without the flag every idle turn would
                   // trigger the action anew.
                   return std::function<bool()>([viewer, asked] {
                       if (!viewer->busy() && !*asked) {
                           *asked = true;
                           viewer->hexAction()->trigger();
                       }
                       return *asked && !viewer->busy();
                   });
               }}}},
            {"zip window, a zip run",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.zipAction->trigger();
             },
             {{"TZipForm",
               [](QWidget& window) {
                   auto* zip = static_cast<TZipForm*>(&window);
                   // Replaces the common driver for this row, so Zip is pressed here and not
                   // Unzip.
                   return clickThenWait(zip->zipButton(), [zip] { return !zip->running(); });
               }}}},
            {"checksum window, a run",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.checksumAction->trigger();
             },
             {{"TCheckSumForm",
               [](QWidget& window) {
                   auto* sums = static_cast<TCheckSumForm*>(&window);
                   return clickThenWait(sums->startButton(), [sums] { return !sums->running(); });
               }}}},
            {"encryption window, passwords that differ",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.encryptAction->trigger();
             },
             {{"TEcryptedForm",
               [](QWidget& window) {
                   auto* crypt = static_cast<TEcryptedForm*>(&window);
                   // The two entries differ in the last word only. The refusal is a message and no
                   // run starts, so there is nothing to wait for after the click.
                   QTest::keyClicks(crypt->passwordPanel().edit(), QStringLiteral("one two three"));
                   QTest::keyClicks(crypt->passwordPanel().repeatEdit(),
                                    QStringLiteral("one two four"));
                   return clickThenWait(crypt->encryptButton(), [] { return true; });
               }}}},
            {"encryption window, the question before a run",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.encryptAction->trigger();
             },
             {{"TEcryptedForm",
               [](QWidget& window) {
                   auto* crypt = static_cast<TEcryptedForm*>(&window);
                   QTest::keyClicks(crypt->passwordPanel().edit(), QStringLiteral("one two three"));
                   QTest::keyClicks(crypt->passwordPanel().repeatEdit(),
                                    QStringLiteral("one two three"));
                   // Equal passwords get as far as the question. Whether or not a run follows from
                   // its answer, the window is held until none is going on.
                   return clickThenWait(crypt->encryptButton(),
                                        [crypt] { return !crypt->running(); });
               }}}},
            {"search window, a search and its results archive window",
             [](MainForm& form, platform::ScriptedDialogs&) { form.searchAction->trigger(); },
             {{"SearchForm",
               [](QWidget& window) {
                   auto* search = static_cast<SearchForm*>(&window);
                   QTest::keyClicks(named<QLineEdit>(window, "KeresoFormEdit"),
                                    QStringLiteral("*"));
                   // The step goes from 0 to 1 when the search has been started, to 2 when it has
                   // ended and the next click is scheduled, and to 3 when that click has returned.
                   // Step 2 keeps later turns from scheduling the click again.
                   auto step = std::make_shared<int>(0);
                   later([search, step] {
                       QTest::mouseClick(named<QPushButton>(*search, "KeresesButton"),
                                         Qt::LeftButton);
                       *step = 1;
                   });
                   return std::function<bool()>([search, step] {
                       if (*step == 1 && !search->isSearching()) {
                           *step = 2;
                           // The click goes through later() because the results archive window may
                           // run a loop of its own; that loop must not start inside handleWindows,
                           // which has to go on working to close it.
                           later([search, step] {
                               QTest::mouseClick(named<QPushButton>(*search, "ZEDButton"),
                                                 Qt::LeftButton);
                               *step = 3;
                           });
                       }
                       return *step == 3;
                   });
               }}}},
            {"picture search window, a search",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 form.pictureSearchAction->trigger();
             },
             {{"TkepkeresoForm",
               [](QWidget& window) {
                   auto* pictures = static_cast<TkepkeresoForm*>(&window);
                   return clickThenWait(pictures->startButton(),
                                        [pictures] { return !pictures->searching(); });
               }}}},
            {"settings dialog, its font dialog",
             [](MainForm& form, platform::ScriptedDialogs&) { form.settingsAction->trigger(); },
             {{"TSetForm",
               [](QWidget& window) {
                   auto* settings = static_cast<TSetForm*>(&window);
                   // The font dialog is a window of its own: the walk collects and closes it, the
                   // click then returns, and only after that may the settings dialog close.
                   return clickThenWait(settings->fontButton(), [] { return true; });
               }}}},
            {"link question (Ctrl+Shift+F5)",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.findChild<LinkCommand*>()->action->trigger();
             }},
            {"pack question (Alt+F5)",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt", "beta.dat"});
                 form.findChild<PackCommand*>()->action->trigger();
             }},
            {"multi-rename (Ctrl+M), names that collide",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt", "beta.dat"});
                 form.findChild<MultiRenameCommand*>()->action->trigger();
             },
             {{"MultiRenameForm",
               [](QWidget& window) {
                   auto* rename = static_cast<MultiRenameForm*>(&window);
                   RenameOptions options;
                   // A fixed name and no extension give both files the same new name, "same", so
                   // the form has a collision to report. The walk then rejects the form and
                   // nothing is renamed.
                   options.nameMask = QStringLiteral("same");
                   options.extensionMask = QString();
                   rename->setOptions(options);
                   return std::function<bool()>();
               }}}},
            {"empty trash, when it is empty",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 // Earlier rows may have put something in the trash, so the folder is removed
                 // whole to be sure that the message for an empty one comes.
                 QDir(trashFolder()).removeRecursively();
                 form.findChild<TrashCommands*>()->emptyAction->trigger();
             }},
            {"empty trash (Ctrl+Shift+Del)",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 trashAnItem();
                 form.findChild<TrashCommands*>()->emptyAction->trigger();
             }},
            {"restore from the trash (Ctrl+Shift+R)",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 trashAnItem();
                 Panel& left = form.leftPanel()->panel();
                 // Remembered because the row moves the left panel to another place, while the
                 // rows after it select files by name in this folder.
                 const QString folder = left.state().folder;
                 form.setActivePanel(form.leftPanel());
                 left.readShellPlace(QStringLiteral("::trash"));
                 // A failed ASSERT leaves only this lambda, not the whole test: the walk goes on
                 // with the next row, and the left panel then stays in the place.
                 ASSERT_TRUE(waitForRead(left));
                 form.leftPanel()->selectAll();
                 form.findChild<TrashCommands*>()->restoreAction->trigger();
                 left.readFolder(folder);
                 ASSERT_TRUE(waitForRead(left));
             }},
            {"folder to the command line from a place (Ctrl+P)",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 Panel& left = form.leftPanel()->panel();
                 const QString folder = left.state().folder;
                 form.setActivePanel(form.leftPanel());
                 left.readShellPlace(QStringLiteral("::recent"));
                 ASSERT_TRUE(waitForRead(left));
                 form.findChild<CommandLineCommands*>()->folderAction->trigger();
                 left.readFolder(folder);
                 ASSERT_TRUE(waitForRead(left));
             }},
            {"new file (Shift+F4), a name that is no name",
             [](MainForm& form, platform::ScriptedDialogs& dialogs) {
                 // The slash makes it a path and not a name, so the command has to answer with its
                 // message.
                 dialogs.inputAnswers.push_back(QStringLiteral("a/b"));
                 form.findChild<NewFileCommand*>()->action()->trigger();
             }},
            {"new file in a place",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 Panel& left = form.leftPanel()->panel();
                 const QString folder = left.state().folder;
                 form.setActivePanel(form.leftPanel());
                 left.readShellPlace(QStringLiteral("::recent"));
                 ASSERT_TRUE(waitForRead(left));
                 form.findChild<NewFileCommand*>()->action()->trigger();
                 left.readFolder(folder);
                 ASSERT_TRUE(waitForRead(left));
             }},
            {"delete permanently (Shift+Del)",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"alfa.txt"});
                 form.findChild<PermanentDeleteCommand*>()->action()->trigger();
             }},
            {"drive menu (Alt+F1)",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 form.findChild<DriveMenuCommand*>()->leftAction()->trigger();
             }},
            {"folder hotlist (Ctrl+D)",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 // Makes sure the menu has at least one folder to show besides its fixed entries.
                 form.config().hotlist.add(QDir::tempPath());
                 form.findChild<HotlistCommand*>()->action()->trigger();
             }},
            {"folder hotlist, configure",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 form.config().hotlist.add(QDir::tempPath());
                 form.findChild<HotlistCommand*>()->configure();
             }},
            {"copy to a destination that cannot be",
             [select](MainForm& form, platform::ScriptedDialogs& dialogs) {
                 select(form, {"alfa.txt", "beta.dat"});
                 dialogs.messageAnswers.push_back(platform::Yes);
                 // The target is an existing file, and two files are to go into it. A file cannot
                 // serve as their folder, which brings out the error.
                 dialogs.targetAnswers.push_back(form.leftPanel()->panel().state().folder +
                                                 QStringLiteral("alfa.txt"));
                 form.copyAction->trigger();
             }},
            {"move to a folder that is made first",
             [select](MainForm& form, platform::ScriptedDialogs& dialogs) {
                 select(form, {"alfa.txt"});
                 dialogs.messageAnswers.push_back(platform::Yes);
                 dialogs.targetAnswers.push_back(QStringLiteral("never/made/"));
                 form.moveAction->trigger();
             }},
            {"view, find a text that is not there",
             [select](MainForm& form, platform::ScriptedDialogs& dialogs) {
                 select(form, {"alfa.txt"});
                 // alfa.txt holds only "one" and "two", so the search runs to the end and reports
                 // that nothing was found.
                 dialogs.inputAnswers.push_back(QStringLiteral("qqqq"));
                 form.viewAction->trigger();
             },
             {{"TImageForm", findInViewer}}},
            {"view in hex, a find pattern that is no pattern",
             [select](MainForm& form, platform::ScriptedDialogs& dialogs) {
                 select(form, {"beta.dat"});
                 // G is not a hexadecimal digit, so this is refused as a pattern; the next row
                 // gives a valid one, ff ff, that the three bytes 01 02 03 do not contain.
                 dialogs.inputAnswers.push_back(QStringLiteral("4G"));
                 form.viewAction->trigger();
             },
             {{"TImageForm", findInViewer}}},
            {"view in hex, bytes that are not there",
             [select](MainForm& form, platform::ScriptedDialogs& dialogs) {
                 select(form, {"beta.dat"});
                 dialogs.inputAnswers.push_back(QStringLiteral("ff ff"));
                 form.viewAction->trigger();
             },
             {{"TImageForm", findInViewer}}},
            {"verify a checksum file (Enter, Ctrl+Shift+K)",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 const QString folder = form.leftPanel()->panel().state().folder;
                 // Three lines for three outcomes: a sum of the right length, 32 digits, that is
                 // not the file's; a file that is not in the folder; and a line that has no
                 // checksum form at all.
                 writeFile(folder + QStringLiteral("sums.md5"),
                           QByteArray(32, '0') + "  alfa.txt\n" + QByteArray(32, '0') +
                               "  gone.txt\nnot a line\n");
                 form.findChild<VerifyCommand*>()->verify(folder + QStringLiteral("sums.md5"));
             },
             {{"VerifyForm",
               [](QWidget& window) {
                   auto* verify = static_cast<VerifyForm*>(&window);
                   return std::function<bool()>([verify] { return !verify->running(); });
               }}}},
            {"verify with the cursor on no file",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"pack"});
                 form.findChild<VerifyCommand*>()->action->trigger();
             }},
            {"compare folders (Shift+F2)",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 form.findChild<CompareCommands*>()->compareAction->trigger();
             }},
            {"synchronise window, a comparison and the question before a run",
             [](MainForm& form, platform::ScriptedDialogs&) {
                 form.findChild<CompareCommands*>()->synchroniseAction->trigger();
             },
             {{"SyncForm",
               [](QWidget& window) {
                   auto* sync = static_cast<SyncForm*>(&window);
                   auto step = std::make_shared<int>(0);
                   return std::function<bool()>([sync, step] {
                       // The comparison starts by itself, so the first step waits for it to end
                       // with at least one row. The filter is then set to show everything, the
                       // button is pressed on a later turn, and the window may close once the step
                       // is 2 and no work is going on.
                       if (*step == 0 && !sync->busy() && sync->model().rowCount() > 0) {
                           *step = 1;
                           sync->filterBox()->setCurrentIndex(
                               int(compare::SyncListModel::Filter::Everything));
                           later([sync, step] {
                               QTest::mouseClick(sync->synchroniseButton(), Qt::LeftButton);
                               *step = 2;
                           });
                       }
                       return *step == 2 && !sync->busy();
                   });
               }}}},
            {"console window, its font dialog",
             [](MainForm& form, platform::ScriptedDialogs&) { form.redirectionAction->trigger(); },
             {{"TWindow",
               [](QWidget& window) {
                   auto* console = static_cast<TWindow*>(&window);
                   return clickThenWait(console->fontButton(), [] { return true; });
               }}}},
            {"quick view (Ctrl+Q) of a folder",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 select(form, {"pack"});
                 auto* quick = form.findChild<QuickViewCommand*>();
                 // The action is a switch: triggering it while the quick view is on would turn it
                 // off. The next row starts with it already on, for the same reason.
                 if (!quick->isOn()) {
                     quick->action()->trigger();
                 }
             }},
            {"quick view of a file too large to be read whole",
             [select](MainForm& form, platform::ScriptedDialogs&) {
                 QFile big(form.leftPanel()->panel().state().folder + QStringLiteral("alfa.txt"));
                 ASSERT_TRUE(big.open(QIODevice::ReadWrite));
                 // One byte past the limit is the smallest size that is refused. Growing the file
                 // this way needs no data to be written, and its first bytes stay as they are.
                 ASSERT_TRUE(big.resize(viewer::QuickViewLoader::ReadLimit + 1));
                 big.close();
                 select(form, {"alfa.txt"});
                 auto* quick = form.findChild<QuickViewCommand*>();
                 if (!quick->isOn()) {
                     quick->action()->trigger();
                 }
                 ASSERT_TRUE(QTest::qWaitFor([quick] { return !quick->view()->loading(); }));
                 // Back to the 8 bytes of "one\ntwo\n" that the fixture wrote, once loading has
                 // ended, so that the second language starts with the same alfa.txt.
                 ASSERT_TRUE(big.resize(8));
             }},
        };
    }
};

// Drivers: what the walk does inside a window before it collects and closes it.
void addDrivers(Walk& walk) {
    // These apply to every row that does not name a driver for the same class. The viewer is held
    // open until its file is loaded, so that the second collection sees the finished window.
    walk.drivers[QStringLiteral("TImageForm")] = [](QWidget& window) {
        auto* viewer = static_cast<TImageForm*>(&window);
        return [viewer] { return !viewer->busy(); };
    };
    walk.drivers[QStringLiteral("TZipForm")] = [](QWidget& window) {
        auto* zip = static_cast<TZipForm*>(&window);
        return clickThenWait(zip->unzipButton(), [zip] { return !zip->running(); });
    };
}

// Runs every row once in each language, gathers the texts and reports the foreign words of a whole
// language together, so one run shows all that is to be corrected. Each text goes through the same
// steps: account names are skipped, known names and paths are cut out, and the words that remain
// are looked up.
TEST_F(LanguageTest, EveryWindowSpeaksTheInterfaceLanguageOnly) {
    const Vocabulary vocabulary;
    ASSERT_TRUE(QFile::exists(QString::fromLatin1(englishWordList)))
        << englishWordList << " is missing (package wamerican, scripts/deps)";
    // With no Hungarian words of its own the English pass would have almost nothing to compare
    // against and would pass for the wrong reason, so the test stops here.
    ASSERT_FALSE(vocabulary.hungarianOnly.isEmpty()) << "the language files were not found";
    QStringList taken = systemTexts();
    for (const Allowed& a : allowed) {
        taken << QString::fromUtf8(a.text);
    }
    taken << fixtureTexts();
    // Account names are compared with the whole text and not cut out of it: system accounts often
    // bear ordinary words as names, and cutting those everywhere would hide real mistakes.
    QSet<QString> accounts;
    for (const auto& list :
         {platform::Accounts::assignableOwners(), platform::Accounts::assignableGroups()}) {
        for (const platform::Account& account : list) {
            accounts.insert(account.name);
        }
    }
    // Sorted again because three lists have been joined. With "pack" ahead of "pack.zip" the cut
    // would leave "zip" behind to be judged.
    std::sort(taken.begin(), taken.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });

    for (const bool english : {true, false}) {
        SCOPED_TRACE(english ? "English" : "Hungarian");
        // The record of missing texts outlives a window, so it is emptied for each language to
        // keep the two reports apart.
        platform::Texts::clearMissing();
        auto form = startIn(english);
        ASSERT_EQ(form->config().english, english);
        Walk walk(*form, dialogs);
        addDrivers(walk);
        // Collected here because the walk leaves the main window out. This is its state just after
        // the start, before a row has changed anything.
        for (Seen& s : collectWindow(form.get(), QStringLiteral("main window"))) {
            walk.seen.push_back(std::move(s));
        }
        for (const WindowRow& row : windowRows()) {
            walk.run(
                QString::fromUtf8(row.name), [&] { row.open(*form, dialogs); }, row.drivers);
        }
        // Paths (the fixture's, the program's, elided ones) are names, not words.
        static const QRegularExpression paths(QStringLiteral("(^|\\s)\\S*/\\S*"));
        QStringList wrong;
        for (const Seen& s : walk.seen) {
            // A user's or a group's name, as the attribute dialog lists them, whole.
            if (accounts.contains(s.text)) {
                continue;
            }
            QString text = s.text;
            for (const QString& t : taken) {
                if (!t.isEmpty()) {
                    // A space takes the place of the removed text, so that the pieces on either
                    // side do not join into a word that nobody wrote.
                    text.replace(t, QStringLiteral(" "));
                }
            }
            // Follows the cutting of names, and so also clears what is left of a path, such as a
            // lone slash. Any run without spaces that contains a slash goes, "and/or" included.
            text.replace(paths, QStringLiteral(" "));
            QStringList words;
            for (const QString& word : wordsOf(text)) {
                // The two directions differ. In the English pass an accented letter is enough,
                // which catches Hungarian words that no source lists. Hungarian has no such mark
                // against English, so that pass depends on englishOnly, which the system's word
                // list makes wide.
                const bool foreign =
                    english ? vocabulary.hungarianOnly.contains(word) ||
                                  std::any_of(word.begin(), word.end(),
                                              [](QChar c) { return hungarianLetters.contains(c); })
                            : vocabulary.englishOnly.contains(word);
                if (foreign) {
                    words << word;
                }
            }
            if (!words.isEmpty()) {
                // Quotes the text as it was shown, before the cutting, with the foreign words in
                // brackets after it, so that it can be searched for in the sources.
                wrong << s.where + QStringLiteral(": \"") + s.text + QStringLiteral("\" (") +
                             words.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
        }
        // A window is collected when it comes up and again when it is done, so an unchanged wrong
        // text would otherwise be listed twice.
        wrong.removeDuplicates();
        EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " texts of the other language:\n"
                                     << wrong.join(QLatin1Char('\n')).toStdString();
        // A separate check: a text that the table lacks may still consist of words that pass in
        // both languages, and the comparison of words would not notice it.
        EXPECT_TRUE(platform::Texts::missing().isEmpty())
            << "missing from the text table:\n"
            << platform::Texts::missing().join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
