/*
 * Packs the active panel's selected items into an archive in the other panel's folder. run()
 * checks both panels, takes the selection, puts the pack question through execDialog and starts a
 * job with the answer. When the job finishes, whichever panels then show the destination are read
 * again, so the new archive appears in them.
 */
#include "app/packcommand.h"

#include "app/mainform.h"
#include "app/panelpopupmenu.h"

#include "archivefs/archivepacker.h"
#include "archivefs/ui/packform.h"
#include "fileops/commandtexts.h"
#include "fileops/filecommands.h"
#include "fileops/selectionlist.h"
#include "platform/dialogs.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/texts.h"
#include "platform/ui/progressoperationui.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// Gives folder paths one form, both for the destination and for comparing with it later: "/tmp"
// and "/tmp/" both become "/tmp/".
QString withSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

PackCommand::PackCommand(MainForm& form)
    : QObject(&form), action(new QAction(&form)),
      execDialog([](archivefs::PackForm& dialog) { return dialog.exec(); }), form_(form) {
    action->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F5));
    action->setShortcutContext(Qt::WindowShortcut);
    form.addAction(action);
    QMenu* file = form.mainMenu(MainForm::MainMenu::File);
    file->insertAction(form.exitAction, action);
    // The popup menu leaves out an entry that has no command, so Pack appears there through this
    // call.
    form.popupMenu()->setCommand(PanelPopupEntries::Entry::Pack, action);
    connect(action, &QAction::triggered, this, &PackCommand::run);
    connect(&form, &MainForm::languageLoaded, this, &PackCommand::retranslate);
    retranslate();
}

void PackCommand::retranslate() {
    action->setText(platform::Texts::current().text("Pack..."));
}

void PackCommand::run() {
    const platform::Texts texts = platform::Texts::current();
    PanelWidget* widget = form_.activePanel();
    const PanelState& from = widget->panel().state();
    const PanelState& into = form_.otherPanel()->panel().state();
    if (from.shellMode || from.rootView || from.inArchive() || from.folder.isEmpty()) {
        form_.dialogs().message(texts.text("Only items of a folder can be packed."),
                                platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    // Both ends have to be plain folders: an open archive is refused as the source above and as
    // the target here.
    if (into.shellMode || into.rootView || into.inArchive() || into.folder.isEmpty()) {
        form_.dialogs().message(
            texts.text("The archive is made in the other panel's folder: it shows none."),
            platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    const SelectionList selection = SelectionList::of(from, widget->selectedRows());
    if (selection.names.isEmpty()) {
        form_.dialogs().message(CommandTexts(texts.english()).nothingSelected(),
                                platform::MessageIcon::Warning, platform::Ok);
        return;
    }
    // Kept as text of its own: moving the other panel elsewhere during the job does not change
    // where the archive goes.
    const QString destination = withSlash(into.folder);
    archivefs::PackForm dialog(selection.folder, selection.names, destination, &form_);
    if (execDialog(dialog) != QDialog::Accepted) {
        return;
    }
    // Taken out of the dialog now, because the dialog is destroyed when run() returns and the job
    // still needs the answers.
    const archivefs::PackRequest request = dialog.request();
    // Shared with the job's lambda, which keeps the progress window's object alive after run() has
    // returned.
    auto ui = std::make_shared<platform::ProgressOperationUi>(&form_);
    ui->setEnglish(texts.english());
    auto job =
        std::make_unique<platform::Job>(platform::JobKind::Zip, selection.fullPaths(), destination,
                                        [request, ui](const platform::StopToken& stop) {
                                            archivefs::ArchivePacker packer(request, *ui);
                                            // The stop flag is handed to the packer, so a stop
                                            // request can reach it while it is at work.
                                            return packer.run(stop.flag());
                                        });
    // The handler does not look at the job's result, so a pack that stopped halfway is followed by
    // a reread as well.
    connect(job.get(), &platform::Job::finished, this, [this, destination] {
        for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
            Panel& p = w->panel();
            // Both panels are compared as they stand now, since either may have moved since the
            // start. Two panels on the same folder are both read again, and one that left it is
            // spared.
            if (!p.state().shellMode && withSlash(p.state().folder) == destination) {
                FileCommands::reread(p, p.state().rememberedRow);
            }
        }
    });
    form_.jobs().start(std::move(job));
}
