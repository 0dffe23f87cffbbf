#include "app/archivepanelcommands.h"

#include "app/drivecalls.h"
#include "app/editedentry.h"
#include "app/mainform.h"
#include "app/modalwindow.h"
#include "app/viewercommands.h"

#include "archivefs/archiveupdate.h"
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
#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "platform/ui/progressoperationui.h"
#include "viewer/ui/imageform.h"

#include <QAction>
#include <QFileInfo>
#include <QPointer>
#include <QTreeView>

namespace {

QString withSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// A change of names in the archive folder a panel shows.
archivefs::UpdateRequest changeIn(const PanelState& state, archivefs::UpdateRequest::Change change,
                                  const QStringList& names) {
    archivefs::UpdateRequest request;
    request.change = change;
    request.archive = state.archive;
    request.folder = state.archiveNode;
    request.names = names;
    return request;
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
                                             const QString& folder, bool background, bool moving) {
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
    // A move deletes from the archive what went out whole, once the extraction is over.
    auto whole = std::make_shared<QStringList>();
    auto job = std::make_unique<platform::Job>(
        moving ? platform::JobKind::Move : platform::JobKind::Copy, sources, folder,
        [request, ui, prompt, whole](const platform::StopToken& stop) {
            archivefs::ExtractionRun run(request, *ui, prompt);
            platform::OperationResult result = run.run(stop.flag());
            *whole = run.wholeNames();
            return result;
        });
    const QPointer<Panel> source(&from);
    const int row = from.state().rememberedRow;
    connect(job.get(), &platform::Job::finished, this,
            [this, folder, source, row, moving, whole, request, background] {
                for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
                    Panel& p = w->panel();
                    if (!p.state().shellMode && withSlash(p.state().folder) == withSlash(folder)) {
                        FileCommands::reread(p,
                                             &p == source.data() ? row : p.state().rememberedRow);
                    }
                }
                if (moving && source && !whole->isEmpty()) {
                    archivefs::UpdateRequest remove;
                    remove.change = archivefs::UpdateRequest::Change::Delete;
                    remove.archive = request.archive;
                    remove.folder = request.folder;
                    remove.names = *whole;
                    update(source.data(), std::move(remove), background);
                }
            });
    return form_.jobs().start(std::move(job));
}

platform::Job* ArchivePanelCommands::update(Panel* panel, archivefs::UpdateRequest request,
                                            bool background, const QString& cursorFolder) {
    const std::shared_ptr<platform::OperationUi> ui = makeUi(!background);
    const QString file = request.archive ? request.archive->file : request.archiveFile;
    const QString shown = request.archive ? request.archive->shownPath : request.archiveFile;
    QStringList paths;
    for (const QString& name : request.names) {
        paths << (panel != nullptr ? withSlash(panel->state().folder) : withSlash(shown)) + name;
    }
    const platform::JobKind kind =
        request.change == archivefs::UpdateRequest::Change::Delete ? platform::JobKind::Delete
        : request.change == archivefs::UpdateRequest::Change::Add  ? platform::JobKind::Copy
                                                                   : platform::JobKind::NewFolder;
    auto job = std::make_unique<platform::Job>(
        kind, paths, shown, [request = std::move(request), ui](const platform::StopToken& stop) {
            archivefs::ArchiveUpdate run(request, *ui);
            return run.run(stop.flag());
        });
    const QPointer<Panel> changed(panel);
    connect(job.get(), &platform::Job::finished, this, [this, file, changed, cursorFolder] {
        for (PanelWidget* w : {form_.leftPanel(), form_.rightPanel()}) {
            Panel& p = w->panel();
            if (!p.state().inArchive() || p.state().archive->outermost().file != file) {
                continue;
            }
            if (changed && &p == changed.data() && !cursorFolder.isEmpty()) {
                p.reread([&p, cursorFolder](const Panel::ReadOutcome&) {
                    Q_EMIT p.selectRowRequested(p.findFolderRow(cursorFolder));
                });
            } else {
                FileCommands::reread(p, p.state().rememberedRow);
            }
        }
    });
    return form_.jobs().start(std::move(job));
}

bool ArchivePanelCommands::changeable(const Panel& panel, const CommandSettings& settings) {
    const archivefs::OpenArchive& archive = *panel.state().archive;
    if (archive.writable()) {
        return true;
    }
    form_.dialogs().message(
        platform::Texts(settings.english).text("%1 cannot be changed here.").arg(archive.shownPath),
        platform::MessageIcon::Warning, platform::Ok);
    return false;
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
        if (ps.inArchive() || ps.shellMode) {
            form_.dialogs().message(
                texts.text("Only files and folders on disk are added to an archive."),
                platform::MessageIcon::Warning, platform::Ok);
            return true;
        }
        if (!changeable(to, settings)) {
            return true;
        }
        if (settings.confirmCopy) {
            const CommandTexts commandTexts(settings.english);
            if (form_.dialogs().message(
                    commandTexts.copyTitle() + QStringLiteral("\r\r") +
                        commandTexts.copySummary(withSlash(qs.folder), withSlash(ps.folder), names),
                    platform::MessageIcon::Question, platform::Yes | platform::No,
                    commandTexts.copyTitle()) != platform::Yes) {
                return true;
            }
        }
        archivefs::UpdateRequest request =
            changeIn(qs, archivefs::UpdateRequest::Change::Add, names);
        request.sourceFolder = ps.folder;
        update(&to, std::move(request), settings.threadCopy);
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
        // The typed folder may be on a drive that does not answer: it is looked at on a
        // worker, and the entries go out only if the source panel is still where it was.
        const QPointer<Panel> source(&from);
        const QString sourceFolder = ps.folder;
        const bool background = settings.threadCopy;
        askDrive<bool>(
            form_, *this, form_.dialogs(), QStringLiteral("copyTo"), folder,
            [folder] { return platform::FolderListing::isFolder(folder); },
            [this, source, sourceFolder, names, folder, background, texts](bool isFolder) {
                if (!isFolder) {
                    form_.dialogs().message(
                        texts.text("The folder \"%1\" does not exist.").arg(folder),
                        platform::MessageIcon::Warning, platform::Ok);
                } else if (source && source->state().folder == sourceFolder) {
                    extract(*source, names, withSlash(folder), background);
                }
            });
        return true;
    }
    extract(from, names, withSlash(folder), settings.threadCopy);
    return true;
}

bool ArchivePanelCommands::move(Panel& from, Panel& to, const CommandSettings& settings) {
    const PanelState& ps = from.state();
    const PanelState& qs = to.state();
    if (!ps.inArchive() && !qs.inArchive()) {
        return false;
    }
    const platform::Texts texts(settings.english);
    if (qs.inArchive() || qs.shellMode) {
        form_.dialogs().message(
            !qs.inArchive() ? texts.text("Entries of an archive are extracted into a folder.")
            : qs.archive->writable()
                ? texts.text("Items are copied into an archive with F5; F6 moves entries out "
                             "of one.")
                : texts.text("%1 cannot be changed here.").arg(qs.archive->shownPath),
            platform::MessageIcon::Warning, platform::Ok);
        return true;
    }
    if (!changeable(from, settings)) {
        return true;
    }
    const QStringList names = chosenNames(from, false, settings);
    if (names.isEmpty()) {
        return true;
    }
    if (settings.confirmMove) {
        const CommandTexts commandTexts(settings.english);
        if (form_.dialogs().message(commandTexts.moveQuestion() + QStringLiteral("\r") +
                                        commandTexts.moveListing(withSlash(ps.folder), names),
                                    platform::MessageIcon::Question,
                                    platform::Yes | platform::No | platform::Cancel) !=
            platform::Yes) {
            return true;
        }
    }
    extract(from, names, withSlash(qs.folder), settings.threadMove, true);
    return true;
}

bool ArchivePanelCommands::remove(Panel& panel, bool, const CommandSettings& settings) {
    const PanelState& ps = panel.state();
    if (!ps.inArchive()) {
        return false;
    }
    if (!changeable(panel, settings)) {
        return true;
    }
    const std::vector<int> rows = form_.widgetOf(&panel)->selectedRows();
    const QStringList names = chosenNames(panel, false, settings);
    if (names.isEmpty()) {
        return true;
    }
    // Entries deleted from an archive are gone: no trash holds them.
    const CommandTexts commandTexts(settings.english);
    if (form_.dialogs().message(
            commandTexts.deleteQuestion() + QStringLiteral("\r\n") +
                commandTexts.deleteListing(withSlash(ps.folder), names, int(rows.size())),
            platform::MessageIcon::Warning,
            platform::Yes | platform::No | platform::Cancel) != platform::Yes) {
        return true;
    }
    update(&panel, changeIn(ps, archivefs::UpdateRequest::Change::Delete, names),
           settings.threadDelete);
    return true;
}

bool ArchivePanelCommands::makeFolder(Panel& panel, const CommandSettings& settings) {
    const PanelState& ps = panel.state();
    if (!ps.inArchive()) {
        return false;
    }
    if (!changeable(panel, settings)) {
        return true;
    }
    const CommandTexts texts(settings.english);
    const std::optional<QString> answer =
        form_.dialogs().inputText(texts.newFolderTitle(), ps.folder, QString());
    if (!answer || answer->trimmed().isEmpty()) {
        return true;
    }
    if (CommandTexts::hasForbiddenCharacter(*answer)) {
        form_.dialogs().message(texts.invalidName(*answer), platform::MessageIcon::Warning,
                                platform::Ok);
        return true;
    }
    // A backslash separates nested folders, as the user types it.
    QString relative = *answer;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const archivefs::ArchiveIndex& index = *ps.archive->index;
    QByteArray path = index.path(ps.archiveNode);
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += (path.isEmpty() ? QByteArray() : QByteArray("/")) + platform::fileNameToBytes(part);
    }
    if (const std::optional<std::uint32_t> node = index.find(path); node && !path.isEmpty()) {
        form_.dialogs().message(texts.folderExists(ps.archive->shownPathOf(*node)),
                                platform::MessageIcon::Warning, platform::Ok);
        return true;
    }
    update(&panel, changeIn(ps, archivefs::UpdateRequest::Change::MakeFolder, {relative}), false,
           relative.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty));
    return true;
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
    // Where a changed copy goes back to, when the archive takes changes.
    const bool writable = state.archive->writable();
    const QString archiveFile = state.archive->file;
    const QString shownFolder = state.archive->shownPathOf(state.archiveNode);
    const QByteArray folderPath = state.archive->index->path(state.archiveNode);
    connect(raw, &platform::Job::finished, this, [=, this] {
        if (raw->result().aborted || !platform::FolderListing::exists(path)) {
            return;
        }
        if (editing) {
            // The copy stays while the program runs: the editor has it open. It is watched
            // before the editor starts, so that no save goes unseen.
            auto* edited = new EditedEntry(copy, path, this);
            if (writable) {
                connect(edited, &EditedEntry::changed, this,
                        [this, archiveFile, shownFolder, folderPath, path] {
                            putBack(archiveFile, shownFolder, folderPath, path);
                        });
            }
            QString reason;
            if (form_.launcher().openAs(path, QStringLiteral("text/plain"), &reason) != 0) {
                form_.dialogs().message(reason, platform::MessageIcon::Warning, platform::Ok);
            }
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

void ArchivePanelCommands::putBack(const QString& archiveFile, const QString& shownFolder,
                                   const QByteArray& folderPath, const QString& copy) {
    const platform::Texts texts(form_.config().english);
    const QFileInfo info(copy);
    if (form_.dialogs().message(texts.text("%1 was changed in the editor. Put it back into %2?")
                                    .arg(info.fileName(), shownFolder),
                                platform::MessageIcon::Question,
                                platform::Yes | platform::No) != platform::Yes) {
        return;
    }
    archivefs::UpdateRequest request;
    request.change = archivefs::UpdateRequest::Change::Add;
    request.archiveFile = archiveFile;
    request.folderPath = folderPath;
    request.names = {info.fileName()};
    request.sourceFolder = info.path();
    request.replace = true;
    update(nullptr, std::move(request), false);
}
