#include "app/archivepanelcommands.h"

#include "app/mainform.h"
#include "app/modalwindow.h"
#include "app/viewercommands.h"

#include "archivefs/extractionrun.h"
#include "archivefs/openarchive.h"
#include "archivefs/privatefolder.h"
#include "archivefs/ui/guipasswordprompt.h"

#include "fileops/commandtexts.h"
#include "fileops/filecommands.h"
#include "fileops/selectionlist.h"

#include "platform/dialogs.h"
#include "platform/folderlisting.h"
#include "platform/job.h"
#include "platform/joblist.h"
#include "platform/launcher.h"
#include "platform/texts.h"
#include "platform/ui/progressoperationui.h"
#include "viewer/ui/imageform.h"

#include <QAction>
#include <QPointer>
#include <QTreeView>

namespace {

QString withSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

ArchivePanelCommands::ArchivePanelCommands(MainForm& form) : QObject(&form), form_(form) {
    archivefs::PrivateFolder::removeLeftovers();
    FileCommands::ArchiveHooks hooks;
    hooks.copy = [this](Panel& from, Panel& to, const CommandSettings& s) {
        return copy(from, to, s);
    };
    hooks.move = [this](Panel& from, Panel& to, const CommandSettings& s) {
        return move(from, to, s);
    };
    hooks.remove = [this](Panel& panel, bool permanently, const CommandSettings& s) {
        return remove(panel, permanently, s);
    };
    hooks.makeFolder = [this](Panel& panel, const CommandSettings& s) {
        return makeFolder(panel, s);
    };
    form_.fileCommands()->setArchiveHooks(std::move(hooks));

    outside_ = {form_.renameAction,     form_.propertiesAction,    form_.associateAction,
                form_.attributesAction, form_.checksumAction,      form_.zipAction,
                form_.encryptAction,    form_.clipboardCopyAction, form_.clipboardPasteAction,
                form_.shortcutAction,   form_.searchAction,        form_.pictureSearchAction};
    for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
        connect(&w->panel(), &Panel::readDone, this, &ArchivePanelCommands::updateActions);
    }
    connect(&form_, &MainForm::activePanelChanged, this, &ArchivePanelCommands::updateActions);
    updateActions();
}

ArchivePanelCommands::~ArchivePanelCommands() = default;

void ArchivePanelCommands::updateActions() {
    const bool inArchive = form_.activePanel()->panel().state().inArchive();
    for (QAction* action : outside_) {
        if (action != nullptr) {
            action->setEnabled(!inArchive);
        }
    }
}

std::shared_ptr<platform::OperationUi> ArchivePanelCommands::makeUi(bool holdWindows) const {
    auto ui = std::make_shared<platform::ProgressOperationUi>(&form_);
    ui->setHoldsWindows(holdWindows);
    ui->setEnglish(form_.config().english);
    return ui;
}

QStringList ArchivePanelCommands::chosenNames(Panel& panel, bool copying,
                                              const CommandSettings& settings) {
    const SelectionList selection =
        SelectionList::of(panel.state(), form_.widgetOf(&panel)->selectedRows());
    if (selection.names.isEmpty()) {
        const CommandTexts texts(settings.english);
        form_.dialogs().message(copying ? texts.copyNothingSelected()
                                        : texts.nothingSelected() + QStringLiteral("\r\n"),
                                platform::MessageIcon::Question, platform::Ok);
    }
    return selection.names;
}

platform::Job* ArchivePanelCommands::extract(Panel& from, const QStringList& names,
                                             const QString& folder, bool background) {
    archivefs::ExtractionRequest request;
    request.archive = from.state().archive;
    request.folder = from.state().archiveNode;
    request.names = names;
    request.destination = folder;
    const std::shared_ptr<platform::OperationUi> ui = makeUi(!background);
    const archivefs::PasswordPrompt prompt =
        archivefs::guiPasswordPrompt(&form_, form_.dialogs(), form_.config().english);
    QStringList sources;
    for (const QString& name : names) {
        sources << from.state().folder + name;
    }
    auto job =
        std::make_unique<platform::Job>(platform::JobKind::Copy, sources, folder,
                                        [request, ui, prompt](const platform::StopToken& stop) {
                                            archivefs::ExtractionRun run(request, *ui, prompt);
                                            return run.run(stop.flag());
                                        });
    const QPointer<Panel> source(&from);
    const int row = from.state().rememberedRow;
    connect(job.get(), &platform::Job::finished, this, [this, folder, source, row] {
        for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
            Panel& p = w->panel();
            if (!p.state().shellMode && withSlash(p.state().folder) == withSlash(folder)) {
                FileCommands::reread(p, &p == source.data() ? row : p.state().rememberedRow);
            }
        }
    });
    return form_.jobs().start(std::move(job));
}

bool ArchivePanelCommands::copy(Panel& from, Panel& to, const CommandSettings& settings) {
    const PanelState& ps = from.state();
    const PanelState& qs = to.state();
    if (!ps.inArchive() && !qs.inArchive()) {
        return false;
    }
    const platform::Texts texts(settings.english);
    const QStringList names = chosenNames(from, true, settings);
    if (names.isEmpty()) {
        return true;
    }
    if (qs.inArchive()) {
        form_.dialogs().message(texts.text("%1 cannot be changed here.").arg(qs.archive->shownPath),
                                platform::MessageIcon::Warning, platform::Ok);
        return true;
    }
    if (qs.shellMode) {
        form_.dialogs().message(texts.text("Entries of an archive are extracted into a folder."),
                                platform::MessageIcon::Warning, platform::Ok);
        return true;
    }
    QString folder = qs.folder;
    if (settings.confirmCopy) {
        const CommandTexts commandTexts(settings.english);
        const QString summary =
            commandTexts.copySummary(withSlash(qs.folder), withSlash(ps.folder), names);
        const platform::TargetAnswer answer = form_.dialogs().messageWithTarget(
            commandTexts.copyTitle() + QStringLiteral("\r\r") + summary,
            platform::MessageIcon::Question, platform::Yes | platform::No, commandTexts.copyTitle(),
            texts.text("Copy to:"), withSlash(qs.folder));
        if (answer.button != platform::Yes) {
            return true;
        }
        folder = platform::FolderListing::resolve(answer.target.trimmed(), qs.folder);
        if (!platform::FolderListing::isFolder(folder)) {
            form_.dialogs().message(texts.text("The folder \"%1\" does not exist.").arg(folder),
                                    platform::MessageIcon::Warning, platform::Ok);
            return true;
        }
    }
    extract(from, names, withSlash(folder), settings.threadCopy);
    return true;
}

bool ArchivePanelCommands::move(Panel& from, Panel& to, const CommandSettings& settings) {
    if (!from.state().inArchive() && !to.state().inArchive()) {
        return false;
    }
    const Panel& changed = from.state().inArchive() ? from : to;
    form_.dialogs().message(platform::Texts(settings.english)
                                .text("%1 cannot be changed here.")
                                .arg(changed.state().archive->shownPath),
                            platform::MessageIcon::Warning, platform::Ok);
    return true;
}

bool ArchivePanelCommands::remove(Panel& panel, bool, const CommandSettings& settings) {
    if (!panel.state().inArchive()) {
        return false;
    }
    form_.dialogs().message(platform::Texts(settings.english)
                                .text("%1 cannot be changed here.")
                                .arg(panel.state().archive->shownPath),
                            platform::MessageIcon::Warning, platform::Ok);
    return true;
}

bool ArchivePanelCommands::makeFolder(Panel& panel, const CommandSettings& settings) {
    return remove(panel, false, settings);
}

bool ArchivePanelCommands::view() {
    return openCopy(false);
}

bool ArchivePanelCommands::edit() {
    return openCopy(true);
}

bool ArchivePanelCommands::openCopy(bool editing) {
    PanelWidget* widget = form_.activePanel();
    Panel& panel = widget->panel();
    const PanelState& state = panel.state();
    if (!state.inArchive()) {
        return false;
    }
    const int row = viewedRow(*widget);
    if (row < 0 || std::size_t(row) >= state.entries.size()) {
        return true;
    }
    const TFileEntry& entry = state.entries[std::size_t(row)];
    if (entry.IsDir) {
        return true;
    }
    auto copy = std::make_shared<archivefs::PrivateCopy>();
    if (!copy->valid()) {
        form_.dialogs().message(platform::Texts(form_.config().english)
                                    .text("No private folder could be made for the copy."),
                                platform::MessageIcon::Warning, platform::Ok);
        return true;
    }
    archivefs::ExtractionRequest request;
    request.archive = state.archive;
    request.folder = state.archiveNode;
    request.names = {entry.RealName};
    request.destination = copy->folder();
    const std::shared_ptr<platform::OperationUi> ui = makeUi(true);
    const archivefs::PasswordPrompt prompt =
        archivefs::guiPasswordPrompt(&form_, form_.dialogs(), form_.config().english);
    auto job = std::make_unique<platform::Job>(
        platform::JobKind::Unzip, QStringList{panel.entryPath(row)}, copy->folder(),
        [request, ui, prompt](const platform::StopToken& stop) {
            archivefs::ExtractionRun run(request, *ui, prompt);
            return run.run(stop.flag());
        });
    const QString path = copy->folder() + QLatin1Char('/') + entry.RealName;
    const QPointer<PanelWidget> from(widget);
    platform::Job* raw = job.get();
    connect(raw, &platform::Job::finished, this, [this, raw, copy, path, editing, from] {
        if (raw->result().aborted || !platform::FolderListing::exists(path)) {
            return;
        }
        if (editing) {
            QString reason;
            if (form_.launcher().openAs(path, QStringLiteral("text/plain"), &reason) != 0) {
                form_.dialogs().message(reason, platform::MessageIcon::Warning, platform::Ok);
            }
            // The copy stays while the program runs: the editor has it open.
            edited_.push_back(copy);
            return;
        }
        ViewerServices services{form_.dialogs(),    form_.launcher(),
                                form_.language(),   form_.config().english,
                                form_.configPath(), form_.otherPanel()->panel().state().folder};
        TImageForm window(path, services, &form_);
        execOverMainWindow(form_, window);
        if (from) {
            from->list()->setFocus();
        }
    });
    form_.jobs().start(std::move(job));
    return true;
}
