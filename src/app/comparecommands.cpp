/*
 * Compares the listings of the two panels and marks the differences, and opens the synchronise
 * window on their folders. comparePanels() sends copies of both listings to a worker and marks the
 * rows only if neither panel has been read again and no later comparison was started.
 * openSynchronise() runs its window modally and has the panels read again through rereadPanels(),
 * also for a run that ends after the window has closed.
 */
#include "app/comparecommands.h"

#include "app/mainform.h"

#include "compare/panelcomparison.h"
#include "compare/ui/syncform.h"
#include "platform/dialogs.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/texts.h"
#include "platform/threadpools.h"
#include "platform/ui/widgetdialogs.h"
#include "platform/windowwork.h"

#include <QAction>
#include <QItemSelection>
#include <QMenu>

namespace {

// A folder inside an archive passes this test, so such panels can be compared; openSynchronise()
// excludes them with a test of its own.
bool showsFolder(const PanelState& state) {
    return !state.shellMode && !state.rootView && !state.folder.isEmpty();
}

// Marks exactly rows in the panel; the cursor stays where it is.
void markRows(PanelWidget& widget, const std::vector<int>& rows) {
    QItemSelectionModel* selection = widget.list()->selectionModel();
    const PanelModel& model = widget.panel().model();
    // Each range reaches to the last column, so that whole rows are marked.
    const int last = model.columnCount() - 1;
    QItemSelection marks;
    // Runs of rows, one range each.
    for (std::size_t i = 0; i < rows.size();) {
        // j moves to the end of the run that starts at i: rows 2, 3, 4 and 7 give the ranges 2 to
        // 4 and 7 to 7. Rows in ascending order give the fewest ranges.
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) {
            ++j;
        }
        marks.select(model.index(rows[i], 0), model.index(rows[j], last));
        i = j + 1;
    }
    // The old marks are replaced in one step; with no rows at all, they are just cleared.
    selection->select(marks, QItemSelectionModel::ClearAndSelect);
}

} // namespace

CompareCommands::CompareCommands(MainForm& form)
    : QObject(&form), compareAction(new QAction(&form)), synchroniseAction(new QAction(&form)),
      form_(form) {
    compareAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F2));
    synchroniseAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F2));
    QMenu* commands = form.mainMenu(MainForm::MainMenu::Commands);
    for (QAction* action : {compareAction, synchroniseAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        form.addAction(action);
        commands->addAction(action);
    }
    connect(compareAction, &QAction::triggered, this, &CompareCommands::comparePanels);
    connect(synchroniseAction, &QAction::triggered, this, &CompareCommands::openSynchronise);
    connect(&form, &MainForm::languageLoaded, this, &CompareCommands::retranslate);
    retranslate();
}

void CompareCommands::retranslate() {
    const platform::Texts texts = platform::Texts::current();
    compareAction->setText(texts.text("Compare folders"));
    synchroniseAction->setText(texts.text("Synchronise folders..."));
}

void CompareCommands::comparePanels() {
    PanelWidget* left = form_.leftPanel();
    PanelWidget* right = form_.rightPanel();
    const PanelState& l = left->panel().state();
    const PanelState& r = right->panel().state();
    if (!showsFolder(l) || !showsFolder(r)) {
        form_.dialogs().message(
            platform::Texts::current().text("Both panels must show a folder to compare."),
            platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    // The three numbers record what this comparison is about. If a second one starts while the
    // first is at work, generation_ becomes 2, and the first result, carrying 1, is dropped when
    // it arrives.
    const unsigned generation = ++generation_;
    const unsigned leftRead = l.generation;
    const unsigned rightRead = r.generation;
    // The worker gets its own copies of the entries, since the panels may be read again while it
    // compares.
    platform::runForWindow(
        *this, platform::ThreadPools::work(),
        [leftEntries = l.entries, rightEntries = r.entries] {
            return compare::PanelComparison::compare(leftEntries, rightEntries);
        },
        [this, generation, leftRead, rightRead](const compare::PanelComparison::Marks& marks) {
            PanelWidget* left = form_.leftPanel();
            PanelWidget* right = form_.rightPanel();
            // A read came in between: its listing is not what was compared.
            if (generation != generation_ || left->panel().state().generation != leftRead ||
                right->panel().state().generation != rightRead) {
                return;
            }
            markRows(*left, marks.left);
            markRows(*right, marks.right);
            Q_EMIT marked();
            // By now the earlier marks are cleared and marked() has been emitted, so the message
            // comes last.
            if (marks.left.empty() && marks.right.empty()) {
                form_.dialogs().message(
                    platform::Texts::current().text("The two folders hold the same entries."),
                    platform::MessageIcon::Information, platform::Ok);
            }
        });
}

void CompareCommands::openSynchronise() {
    const auto folderOf = [](PanelWidget* widget) {
        const PanelState& state = widget->panel().state();
        // The synchronisation works on folders of the disk; inside an archive the box is left
        // to be filled in.
        return showsFolder(state) && !state.inArchive() ? state.folder : QString();
    };
    // Declared before the window because the window's constructor needs it, and so destroyed after
    // it. Its parent can be set only once the window exists.
    platform::WidgetDialogs own;
    SyncForm window(folderOf(form_.leftPanel()), folderOf(form_.rightPanel()),
                    form_.windowDialogs(own), form_.jobs(), &form_);
    own.setParent(&window);
    connect(&window, &SyncForm::foldersChanged, this, &CompareCommands::rereadPanels);
    window.exec();
    // Closed while the run ends its current item: the panels are read once it has.
    if (platform::Job* run = window.runJob()) {
        // The job is connected to this object and not to the window, which is destroyed when this
        // function returns.
        connect(run, &platform::Job::finished, this, &CompareCommands::rereadPanels);
    }
}

void CompareCommands::rereadPanels() {
    for (PanelWidget* widget : {form_.leftPanel(), form_.rightPanel()}) {
        // A panel that shows no folder is left alone.
        if (showsFolder(widget->panel().state())) {
            widget->rereadKeepingPlace();
        }
    }
}
