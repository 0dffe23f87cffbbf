#include "fileops/filecommands.h"

#include "fileops/commandtexts.h"
#include "fileops/selectionlist.h"
#include "fileops/shelloperations.h"
#include "fileops/transfertarget.h"

#include "panels/panel.h"
#include "panels/rowformatter.h"
#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/fileoperation.h"
#include "platform/folderlisting.h"
#include "platform/joblist.h"
#include "platform/texts.h"

#include <QDir>
#include <QFontMetrics>
#include <QPointer>
#include <QWidget>

namespace {

QString withSeparator(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Shell places are operated on through their parsing names.
QString operatedFolder(const PanelState& state) {
    return state.shellMode ? state.shellPath : state.folder;
}

// The folder the items of a job come from (all of one selection share it).
QString sourceFolder(const platform::Job& job) {
    return job.sources().isEmpty() ? QString() : Panel::parentFolder(job.sources().front());
}

bool isAtOrUnder(const QString& path, const QString& folder) {
    return withSeparator(path).startsWith(withSeparator(folder));
}

} // namespace

FileCommands::FileCommands(FileCommandHost host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {}

FileCommands::~FileCommands() = default;

Panel* FileCommands::other(Panel* panel) const {
    return panel == host_.left ? host_.right : host_.left;
}

std::vector<int> FileCommands::selectedRows(const Panel& panel) const {
    return host_.selectedRows ? host_.selectedRows(panel) : std::vector<int>{};
}

void FileCommands::resetFilters() {
    for (Panel* p : {host_.left, host_.right}) {
        Q_EMIT p->filterResetRequested();
    }
}

bool FileCommands::workersRunning() const {
    return host_.jobs != nullptr &&
           !host_.jobs
                ->running(
                    {platform::JobKind::Copy, platform::JobKind::Move, platform::JobKind::Delete})
                .empty();
}

bool FileCommands::mayClose() {
    if (host_.jobs == nullptr) {
        return true;
    }
    const CommandTexts texts(host_.settings().english);
    const std::vector<platform::Job*> running = host_.jobs->running(
        {platform::JobKind::Copy, platform::JobKind::Move, platform::JobKind::Delete});
    // One question per running operation, as long as the user lets the window go.
    for (std::size_t i = 0; i < running.size(); ++i) {
        if (host_.dialogs->message(texts.workerRunning(), platform::MessageIcon::Warning,
                                   platform::Ok | platform::Cancel) == platform::Ok) {
            if (host_.window != nullptr) {
                host_.window->lower();
            }
            return false;
        }
    }
    return true;
}

void FileCommands::reread(Panel& panel, int row) {
    panel.reread([&panel, row](const Panel::ReadOutcome&) {
        if (row >= 0) {
            Q_EMIT panel.selectRowRequested(row);
        }
    });
}

void FileCommands::myRefresh() {
    for (Panel* p : {host_.left, host_.right}) {
        if (!p->state().shellMode) {
            reread(*p);
        }
    }
}

void tellDriveDoesNotAnswer(const FileCommandHost& host, const QString& path) {
    if (host.driveDoesNotAnswer) {
        host.driveDoesNotAnswer(path);
        return;
    }
    host.dialogs->message(platform::DeadlineCall::notAnsweringText(
                              platform::DeadlineCall::driveOf(path), host.settings().english),
                          platform::MessageIcon::Warning, platform::Ok);
}

void FileCommands::withItems(const QString& folder, const QStringList& names,
                             std::function<void(platform::ItemSet items)> then) {
    if (names.isEmpty()) {
        return;
    }
    const platform::ItemSet::Resolver resolve = host_.resolve;
    platform::DeadlineCall::of(*this, QStringLiteral("items"))
        .start<platform::ItemSetResult>(
            folder,
            [folder, names, resolve] {
                return platform::ItemSet::fromNames(folder, names, resolve);
            },
            [this, folder, then = std::move(then)](std::optional<platform::ItemSetResult> built) {
                if (!built) {
                    tellDriveDoesNotAnswer(host_, folder);
                } else if (!built->items) {
                    host_.dialogs->message(built->error, platform::MessageIcon::Warning,
                                           platform::Ok);
                } else {
                    then(std::move(*built->items));
                }
            });
}

platform::Job* FileCommands::startOperation(platform::JobKind kind, platform::ItemSet items,
                                            const Destination& destination, Panel* source,
                                            bool background, bool permanently) {
    std::shared_ptr<platform::OperationUi> ui = host_.makeUi(!background);
    const QStringList sources = items.pathTexts();
    auto job = std::make_unique<platform::Job>(
        kind, sources, destination.folder,
        [kind, ui, items = std::move(items), destination,
         permanently](const platform::StopToken& stop) {
            platform::FileOperation operation(*ui);
            operation.setStopFlag(stop.flag());
            if (destination.makeFolder) {
                const shellops::FolderCreation made =
                    shellops::CreateFolderPath(destination.folder);
                if (!made.error.isEmpty()) {
                    platform::OperationResult refused;
                    refused.aborted = true;
                    refused.destinationMissing = true;
                    refused.failures.push_back({destination.folder, made.error, 0});
                    ui->showFailures(refused.failures);
                    return refused;
                }
            }
            const platform::Path folder = platform::Path::fromString(destination.folder);
            switch (kind) {
            case platform::JobKind::Copy:
                return destination.newName.isEmpty()
                           ? operation.copy(items, folder)
                           : operation.copyAs(items, folder, destination.newName);
            case platform::JobKind::Move:
                return destination.newName.isEmpty()
                           ? operation.move(items, folder)
                           : operation.moveAs(items, folder, destination.newName);
            default:
                return permanently ? operation.removePermanently(items) : operation.remove(items);
            }
        });
    const int sourceRow = source != nullptr ? source->state().rememberedRow : -1;
    const QPointer<Panel> sourcePanel(source);
    platform::Job* raw = job.get();
    connect(raw, &platform::Job::finished, this, [this, raw, sourcePanel, sourceRow] {
        jobEnded(*raw, sourcePanel.data(), sourceRow);
        Q_EMIT workerFinished();
    });
    return host_.jobs->start(std::move(job));
}

platform::Job* FileCommands::startCopy(platform::ItemSet items, const QString& destination,
                                       Panel* source) {
    return startOperation(platform::JobKind::Copy, std::move(items), {destination, {}, false},
                          source, host_.settings().threadCopy);
}

platform::Job* FileCommands::startMove(platform::ItemSet items, const QString& destination,
                                       Panel* source) {
    return startOperation(platform::JobKind::Move, std::move(items), {destination, {}, false},
                          source, host_.settings().threadMove);
}

platform::Job* FileCommands::startDelete(platform::ItemSet items) {
    return startOperation(platform::JobKind::Delete, std::move(items), {}, nullptr,
                          host_.settings().threadDelete);
}

void FileCommands::askDestination(const QString& question, const QString& title,
                                  platform::Buttons buttons, const char* label,
                                  const PanelState& source, const PanelState& target,
                                  const QStringList& names,
                                  std::function<void(const Destination& destination)> then) {
    const platform::Texts texts(host_.settings().english);
    const QString offered = withSeparator(target.shellMode ? target.displayPath : target.folder);
    const platform::TargetAnswer answer = host_.dialogs->messageWithTarget(
        question, platform::MessageIcon::Question, buttons, title, texts.text(label), offered);
    if (answer.button != platform::Yes) {
        return;
    }
    if (answer.target == offered) {
        then(Destination{operatedFolder(target), {}, false});
        return;
    }
    // What was typed is looked at on a worker: it may lead to a mount that does not answer.
    const QString typed = answer.target;
    const QString base = source.shellMode ? QString() : source.folder;
    const QString home = QDir::homePath();
    const qsizetype count = names.size();
    const QString ownName = names.value(0);
    platform::DeadlineCall::of(*this, QStringLiteral("destination"))
        .start<TransferTarget::Result>(
            platform::FolderListing::resolve(typed, base.isEmpty() ? home : base),
            [typed, base, home, count, ownName, texts] {
                return TransferTarget::resolve(typed, base, home, count, ownName,
                                               TransferTarget::probeFileSystem, texts);
            },
            [this, typed, texts,
             then = std::move(then)](const std::optional<TransferTarget::Result>& resolved) {
                if (!resolved) {
                    tellDriveDoesNotAnswer(host_, typed);
                    return;
                }
                if (!resolved->valid()) {
                    host_.dialogs->message(resolved->error, platform::MessageIcon::Warning,
                                           platform::Ok);
                    return;
                }
                if (resolved->folderMissing &&
                    host_.dialogs->message(
                        texts.text("The folder \"%1\" does not exist.\r\rCreate it?")
                            .arg(resolved->folder),
                        platform::MessageIcon::Question,
                        platform::Yes | platform::No) != platform::Yes) {
                    return;
                }
                then(Destination{resolved->folder, resolved->newName, resolved->folderMissing});
            });
}

void FileCommands::jobEnded(const platform::Job& job, Panel* source, int sourceRow) {
    const QString from = sourceFolder(job);
    const bool removesSources =
        job.kind() == platform::JobKind::Move || job.kind() == platform::JobKind::Delete;
    for (Panel* p : {host_.left, host_.right}) {
        const PanelState& state = p->state();
        const int row = p == source ? sourceRow : state.rememberedRow;
        if (state.shellMode) {
            // A place (the trash) may have gained or lost items.
            if (removesSources && !state.rootView) {
                reread(*p, row);
            }
            continue;
        }
        const bool inRemoved =
            removesSources &&
            std::any_of(job.sources().begin(), job.sources().end(),
                        [&](const QString& s) { return isAtOrUnder(state.folder, s); });
        if (inRemoved) {
            p->navigateTo(from);
        } else if (withSeparator(state.folder) == withSeparator(job.destination()) ||
                   (removesSources && withSeparator(state.folder) == withSeparator(from))) {
            reread(*p, row);
        }
    }
}

void FileCommands::MasolasActionExecute() {
    copySelection();
}

void FileCommands::AthelyezesActionExecute() {
    moveSelection();
}

void FileCommands::UjKonyvtarLetrehozasaActionExecute() {
    Panel* p = host_.active();
    if (p == nullptr || p->state().shellMode) {
        return;
    }
    if (archiveHooks_.makeFolder && archiveHooks_.makeFolder(*p, host_.settings())) {
        return;
    }
    createFolder();
}

void FileCommands::TorlesActionExecute() {
    if (host_.left->state().renaming || host_.right->state().renaming) {
        return;
    }
    deleteSelection(false);
}

void FileCommands::deletePermanently() {
    if (host_.left->state().renaming || host_.right->state().renaming) {
        return;
    }
    deleteSelection(true);
}

void FileCommands::copySelection() {
    Panel* p = host_.active();
    if (p == nullptr) {
        return;
    }
    Panel* q = other(p);
    const CommandSettings settings = host_.settings();
    const CommandTexts texts(settings.english);
    const PanelState& ps = p->state();
    const PanelState& qs = q->state();
    if ((ps.shellMode && qs.shellMode) || ps.rootView || qs.rootView) {
        return;
    }
    if (archiveHooks_.copy && archiveHooks_.copy(*p, *q, settings)) {
        return;
    }
    const SelectionList selection = SelectionList::of(ps, selectedRows(*p));
    if (selection.names.isEmpty()) {
        host_.dialogs->message(texts.copyNothingSelected(), platform::MessageIcon::Question,
                               platform::Ok);
        return;
    }
    const QString target = withSeparator(qs.shellMode ? qs.displayPath : qs.folder);
    const QString source = withSeparator(ps.shellMode ? ps.displayPath : ps.folder);
    const QString summary = texts.copySummary(target, source, selection.names);
    transfer(platform::JobKind::Copy, p, selection.names,
             {settings.confirmCopy, settings.threadCopy,
              texts.copyTitle() + QStringLiteral("\r\r") + summary, texts.copyTitle(),
              platform::Yes | platform::No, "Copy to:"});
}

void FileCommands::moveSelection() {
    Panel* p = host_.active();
    if (p == nullptr) {
        return;
    }
    Panel* q = other(p);
    resetFilters();
    const CommandSettings settings = host_.settings();
    const CommandTexts texts(settings.english);
    const PanelState& ps = p->state();
    const PanelState& qs = q->state();
    if (ps.shellMode && qs.shellMode) {
        return;
    }
    if (archiveHooks_.move && archiveHooks_.move(*p, *q, settings)) {
        return;
    }
    const SelectionList selection = SelectionList::of(ps, selectedRows(*p));
    if (selection.names.isEmpty()) {
        host_.dialogs->message(texts.nothingSelected() + QStringLiteral("\r\n"),
                               p == host_.left ? platform::MessageIcon::Question
                                               : platform::MessageIcon::Warning,
                               platform::Ok);
        return;
    }
    const QString listing = texts.moveListing(withSeparator(p->pathText()), selection.names);
    transfer(platform::JobKind::Move, p, selection.names,
             {settings.confirmMove, settings.threadMove,
              texts.moveQuestion() + QStringLiteral("\r") + listing, QString(),
              platform::Yes | platform::No | platform::Cancel, "Move to:"});
}

void FileCommands::transfer(platform::JobKind kind, Panel* source, const QStringList& names,
                            const TransferQuestion& question) {
    const QPointer<Panel> from(source);
    Panel* to = other(source);
    withItems(operatedFolder(source->state()), names,
              [this, kind, from, to, names, question](platform::ItemSet items) {
                  if (!from) {
                      return;
                  }
                  const auto start = [this, kind, from, question](platform::ItemSet chosen,
                                                                  const Destination& destination) {
                      startOperation(kind, std::move(chosen), destination, from,
                                     question.background);
                  };
                  if (!question.confirm) {
                      start(std::move(items), Destination{operatedFolder(to->state()), {}, false});
                      return;
                  }
                  askDestination(question.text, question.title, question.buttons, question.label,
                                 from->state(), to->state(), names,
                                 [start, items](const Destination& destination) {
                                     start(items, destination);
                                 });
              });
}

void FileCommands::deleteSelection(bool permanently) {
    Panel* p = host_.active();
    if (p == nullptr) {
        return;
    }
    Panel* q = other(p);
    resetFilters();
    const CommandSettings settings = host_.settings();
    if (archiveHooks_.remove && archiveHooks_.remove(*p, permanently, settings)) {
        return;
    }
    const CommandTexts texts(settings.english);
    const PanelState& ps = p->state();
    const QString folder = withSeparator(operatedFolder(ps));
    const std::vector<int> rows = selectedRows(*p);
    const SelectionList selection = SelectionList::of(ps, rows);
    if (selection.names.isEmpty()) {
        host_.dialogs->message(texts.nothingSelected() + QStringLiteral("\r\n"),
                               p == host_.left ? platform::MessageIcon::Question
                                               : platform::MessageIcon::Warning,
                               platform::Ok);
        return;
    }
    const QString listing = texts.deleteListing(folder, selection.names, int(rows.size()));
    const QPointer<Panel> from(p);
    withItems(
        operatedFolder(ps), selection.names,
        [this, settings, texts, listing, from, q, permanently](platform::ItemSet items) {
            if (permanently) {
                const platform::Texts table(settings.english);
                if (host_.dialogs->message(table.text("Delete for good, without the trash?") +
                                               QStringLiteral("\r\n") + listing +
                                               QStringLiteral("\r\r") +
                                               table.text("Deleted items cannot be restored."),
                                           platform::MessageIcon::Warning,
                                           platform::Yes | platform::No | platform::Cancel,
                                           table.text("Delete permanently")) != platform::Yes) {
                    return;
                }
            } else if (settings.confirmDelete &&
                       host_.dialogs->message(
                           texts.deleteQuestion() + QStringLiteral("\r\n") + listing,
                           platform::MessageIcon::Warning,
                           platform::Yes | platform::No | platform::Cancel) != platform::Yes) {
                return;
            }
            if (from) {
                leaveDeleted(*from, *q, items);
            }
            startOperation(platform::JobKind::Delete, std::move(items), {}, from,
                           settings.threadDelete, permanently);
        });
}

void FileCommands::leaveDeleted(const Panel& source, Panel& other, const platform::ItemSet& items) {
    // The other panel must not stay inside what is about to go away.
    const PanelState& ps = source.state();
    const PanelState& qs = other.state();
    if (ps.shellMode || qs.shellMode) {
        return;
    }
    const platform::Path shown = platform::Path::fromString(qs.folder);
    for (const platform::Path& path : items.paths()) {
        if (shown.isSameOrChildOf(path)) {
            other.navigateTo(ps.folder);
            return;
        }
    }
}

void FileCommands::createFolder() {
    Panel* p = host_.active();
    Panel* q = other(p);
    const CommandTexts texts(host_.settings().english);
    const PanelState& ps = p->state();

    QString initial;
    const int current = ps.rememberedRow;
    if (!selectedRows(*p).empty() && current >= 0 && size_t(current) < ps.entries.size()) {
        const TFileEntry& entry = ps.entries[size_t(current)];
        initial = entry.IsDir ? entry.RealName : RowFormatter::format(ps, entry, current).caption;
        if (initial == QLatin1String("..")) {
            initial.clear();
        }
    }
    QString prompt = ps.folder;
    if (prompt.size() > 20 && host_.window != nullptr) {
        prompt = QFontMetrics(host_.window->font()).elidedText(prompt, Qt::ElideMiddle, 150);
    }
    const std::optional<QString> answer =
        host_.dialogs->inputText(texts.newFolderTitle(), prompt, initial);
    if (!answer) {
        return;
    }
    const QString& name = *answer;
    if (CommandTexts::hasForbiddenCharacter(name)) {
        host_.dialogs->message(texts.invalidName(name), platform::MessageIcon::Warning,
                               platform::Ok);
        return;
    }
    // A backslash separates nested folders, as the user types it.
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = withSeparator(ps.folder) + relative;
    // The folder is made by a job: the panel's folder may sit on a mount that does not answer.
    auto outcome = std::make_shared<shellops::FolderCreation>();
    auto job =
        std::make_unique<platform::Job>(platform::JobKind::NewFolder, QStringList{path}, ps.folder,
                                        [outcome, path](const platform::StopToken&) {
                                            *outcome = shellops::CreateFolderPath(path);
                                            return platform::OperationResult{};
                                        });
    const QString folder = ps.folder;
    connect(job.get(), &platform::Job::finished, this, [this, p, q, outcome, path, name, folder] {
        if (outcome->existed) {
            host_.dialogs->message(CommandTexts(host_.settings().english).folderExists(path),
                                   platform::MessageIcon::Warning, platform::Ok);
        }
        if (!outcome->error.isEmpty()) {
            host_.dialogs->message(outcome->error, platform::MessageIcon::Warning, platform::Ok);
        }
        if (!outcome->created) {
            return;
        }
        const QString first = name.section(QLatin1Char('/'), 0, 0).section(QLatin1Char('\\'), 0, 0);
        p->reread([p, first](const Panel::ReadOutcome&) {
            Q_EMIT p->selectRowRequested(p->findFolderRow(first));
        });
        if (q->state().folder == folder) {
            reread(*q);
        }
    });
    host_.jobs->start(std::move(job));
}
