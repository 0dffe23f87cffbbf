#include "fileops/filecommands.h"

#include "fileops/commandtexts.h"
#include "fileops/copythread.h"
#include "fileops/deletethread.h"
#include "fileops/movethread.h"
#include "fileops/selectionlist.h"
#include "fileops/shelloperations.h"

#include "panels/panel.h"
#include "panels/ui/panelwidget.h"
#include "platform/dialogs.h"
#include "platform/folderlisting.h"
#include "platform/textdecoding.h"

#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QTreeView>
#include <QWidget>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString withSeparator(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Shell places are operated on through their parsing names.
void useShellPathAsFolder(PanelWidget* panel) {
    PanelState& state = panel->panel().state();
    if (state.shellMode) {
        state.folder = state.shellPath;
    }
}

// The folder can still be listed.
bool folderOpens(const QString& path) {
    const int fd =
        ::open(platform::fileNameToBytes(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace

FileCommands::FileCommands(FileCommandHost host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {}

FileCommands::~FileCommands() = default;

PanelWidget* FileCommands::other(PanelWidget* panel) const {
    return panel == host_.left ? host_.right : host_.left;
}

bool FileCommands::workersRunning() const {
    return (copyThread_ && copyThread_->isRunning()) || (moveThread_ && moveThread_->isRunning()) ||
           (deleteThread_ && deleteThread_->isRunning());
}

bool FileCommands::mayClose() {
    const CommandTexts texts(host_.settings().english);
    const QThread* workers[] = {copyThread_.data(), moveThread_.data(), deleteThread_.data()};
    for (const QThread* worker : workers) {
        if (worker == nullptr || worker->isFinished() || !worker->isRunning()) {
            continue;
        }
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

void FileCommands::reread(PanelWidget* panel) {
    PanelState& state = panel->panel().state();
    if (state.shellMode) {
        panel->panel().readShellPlace(state.shellPath);
        return;
    }
    state.targetFolder = state.folder;
    panel->panel().readFolder(state.folder);
}

void FileCommands::rereadCopyTarget(PanelWidget* target, bool cursorBack) {
    reread(target);
    PanelWidget* source = other(target);
    const PanelState& ss = source->panel().state();
    const PanelState& ts = target->panel().state();
    const int remembered = ss.rememberedRow;
    // A copy onto its own folder ("keep both") added items to the source panel's list too.
    if (!ss.shellMode && !ts.shellMode && withSeparator(ss.folder) == withSeparator(ts.folder)) {
        reread(source);
        cursorBack = true;
    }
    if (cursorBack) {
        source->selectRow(remembered);
    }
}

void FileCommands::myRefresh() {
    for (PanelWidget* w : {host_.left, host_.right}) {
        if (!w->panel().state().shellMode) {
            reread(w);
        }
    }
}

std::optional<platform::ItemSet> FileCommands::DataObjectFromNames(const QString& folder,
                                                                   const QStringList& names) {
    if (names.isEmpty()) {
        return std::nullopt;
    }
    platform::ItemSetResult built = platform::ItemSet::fromNames(folder, names, host_.resolve);
    if (!built.items) {
        host_.dialogs->message(built.error, platform::MessageIcon::Warning, platform::Ok);
    }
    return std::move(built.items);
}

template <class Worker, class MakeWorker, class RunHere>
bool FileCommands::startWorkerOrRun(bool threaded, QPointer<Worker>& slot,
                                    void (FileCommands::*handler)(Worker*), MakeWorker makeWorker,
                                    RunHere runHere) {
    if (threaded) {
        Worker* worker = makeWorker(host_.makeUi());
        connect(worker, &QThread::finished, this, [this, worker, handler] {
            (this->*handler)(worker);
            worker->deleteLater();
            Q_EMIT workerFinished();
        });
        worker->start();
        slot = worker;
        return false;
    }
    const auto ui = host_.makeUi();
    runHere(*ui);
    return true;
}

void FileCommands::MasolasActionExecute() {
    copyOrigin_ = CopyOrigin::Idle;
    Masolas();
}

void FileCommands::AthelyezesActionExecute() {
    Athelyezes();
}

void FileCommands::UjKonyvtarLetrehozasaActionExecute() {
    PanelWidget* p = host_.active();
    if (p == nullptr || p->panel().state().shellMode) {
        return;
    }
    UjKonyvtarLertehozasa();
}

void FileCommands::TorlesActionExecute() {
    if (host_.left->panel().state().renaming || host_.right->panel().state().renaming) {
        return;
    }
    Torles();
}

void FileCommands::Masolas() {
    struct KeyboardOrigin {
        CopyOrigin& origin;
        ~KeyboardOrigin() { origin = CopyOrigin::Keyboard; }
    } onExit{copyOrigin_};

    PanelWidget* p = host_.active();
    if (p == nullptr) {
        return;
    }
    PanelWidget* q = other(p);
    const CommandSettings settings = host_.settings();
    const CommandTexts texts(settings.english);
    useShellPathAsFolder(p);
    useShellPathAsFolder(q);
    const PanelState& ps = p->panel().state();
    const PanelState& qs = q->panel().state();
    if ((ps.shellMode && qs.shellMode) || ps.rootView || qs.rootView) {
        return;
    }
    const SelectionList selection = SelectionList::of(ps, p->selectedRows());
    if (selection.names.isEmpty()) {
        host_.dialogs->message(texts.copyNothingSelected(), platform::MessageIcon::Question,
                               platform::Ok);
        return;
    }
    const QString target = withSeparator(qs.shellMode ? qs.displayPath : qs.folder);
    const QString source = withSeparator(ps.shellMode ? ps.displayPath : ps.folder);
    const QString summary = texts.copySummary(target, source, selection.names);
    std::optional<platform::ItemSet> items = DataObjectFromNames(ps.folder, selection.names);
    if (!items) {
        return;
    }
    if (settings.confirmCopy &&
        host_.dialogs->message(texts.copyTitle() + QStringLiteral("\r\r") + summary,
                               platform::MessageIcon::Question, platform::Yes | platform::No,
                               texts.copyTitle()) != platform::Yes) {
        return;
    }
    const QString destination = qs.folder;
    const bool ranHere = startWorkerOrRun(
        settings.threadCopy, copyThread_, &FileCommands::ThreadCopyTerminated,
        [&](std::unique_ptr<platform::OperationUi> ui) {
            return new TVxSCopyThread(std::move(*items), destination, std::move(ui), this);
        },
        [&](platform::OperationUi& ui) {
            (void)shellops::mydlgCopyFiles(*items, destination, ui);
        });
    if (ranHere) {
        rereadCopyTarget(q, false);
    }
}

void FileCommands::Athelyezes() {
    PanelWidget* p = host_.active();
    if (p == nullptr) {
        return;
    }
    PanelWidget* q = other(p);
    host_.left->filterBox()->setEditText(QStringLiteral("*"));
    host_.right->filterBox()->setEditText(QStringLiteral("*"));
    const CommandSettings settings = host_.settings();
    const CommandTexts texts(settings.english);
    useShellPathAsFolder(p);
    useShellPathAsFolder(q);
    const PanelState& ps = p->panel().state();
    const PanelState& qs = q->panel().state();
    if (ps.shellMode && qs.shellMode) {
        return;
    }
    const SelectionList selection = SelectionList::of(ps, p->selectedRows());
    if (selection.names.isEmpty()) {
        host_.dialogs->message(texts.nothingSelected() + QStringLiteral("\r\n"),
                               p == host_.left ? platform::MessageIcon::Question
                                               : platform::MessageIcon::Warning,
                               platform::Ok);
        return;
    }
    const QString listing =
        CommandTexts::moveListing(withSeparator(p->panel().pathText()), selection.names);
    std::optional<platform::ItemSet> items = DataObjectFromNames(ps.folder, selection.names);
    if (!items) {
        return;
    }
    if (settings.confirmMove &&
        host_.dialogs->message(texts.moveQuestion() + QStringLiteral("\r") + listing,
                               platform::MessageIcon::Question,
                               platform::Yes | platform::No | platform::Cancel) != platform::Yes) {
        return;
    }
    const int row = p->currentRow();
    const QString destination = qs.folder;
    const bool ranHere = startWorkerOrRun(
        settings.threadMove, moveThread_, &FileCommands::ThreadMoveTerminated,
        [&](std::unique_ptr<platform::OperationUi> ui) {
            return new TVxSMoveThread(std::move(*items), destination, std::move(ui), this);
        },
        [&](platform::OperationUi& ui) {
            (void)shellops::mydlgMoveFiles(*items, destination, ui);
        });
    if (ranHere) {
        myRefresh();
        p->selectRow(row);
    }
}

void FileCommands::Torles() {
    PanelWidget* p = host_.active();
    if (p == nullptr) {
        return;
    }
    PanelWidget* q = other(p);
    host_.left->filterBox()->setEditText(QStringLiteral("*"));
    host_.right->filterBox()->setEditText(QStringLiteral("*"));
    const CommandSettings settings = host_.settings();
    const CommandTexts texts(settings.english);
    PanelState& ps = p->panel().state();
    if (ps.shellMode) {
        ps.folder = withSeparator(ps.shellPath);
    }
    const QString folder = withSeparator(ps.folder);
    const std::vector<int> rows = p->selectedRows();
    const SelectionList selection = SelectionList::of(ps, rows);
    if (selection.names.isEmpty()) {
        host_.dialogs->message(texts.nothingSelected() + QStringLiteral("\r\n"),
                               p == host_.left ? platform::MessageIcon::Question
                                               : platform::MessageIcon::Warning,
                               platform::Ok);
        return;
    }
    const QString listing = CommandTexts::deleteListing(folder, selection.names, int(rows.size()));
    std::optional<platform::ItemSet> items =
        DataObjectFromNames(ps.shellMode ? ps.shellPath : folder, selection.names);
    if (!items) {
        return;
    }
    if (settings.confirmDelete &&
        host_.dialogs->message(texts.deleteQuestion() + QStringLiteral("\r\n") + listing,
                               platform::MessageIcon::Warning,
                               platform::Yes | platform::No | platform::Cancel) != platform::Yes) {
        return;
    }
    PanelState& qs = q->panel().state();
    // The other panel must not stay inside what is about to go away.
    if (!ps.shellMode && withSeparator(qs.folder).startsWith(folder)) {
        qs.shellMode = false;
        qs.rootView = false;
        qs.folder = folder;
        const int remembered = ps.rememberedRow;
        reread(q);
        p->selectRow(remembered);
    }
    const int row = ps.rememberedRow;
    const bool ranHere = startWorkerOrRun(
        settings.threadDelete, deleteThread_, &FileCommands::ThreadDeleteTerminated,
        [&](std::unique_ptr<platform::OperationUi> ui) {
            return new TVxSDeleteThread(std::move(*items), std::move(ui), this);
        },
        [&](platform::OperationUi& ui) { (void)shellops::mydlgDeleteFiles(*items, ui); });
    if (ranHere) {
        reread(p);
        p->selectRow(row);
        if (qs.folder == ps.folder) {
            reread(q);
        }
    }
}

void FileCommands::UjKonyvtarLertehozasa() {
    PanelWidget* p = host_.active();
    PanelWidget* q = other(p);
    const CommandTexts texts(host_.settings().english);
    const PanelState& ps = p->panel().state();

    QString initial;
    const int current = p->currentRow();
    if (!p->selectedRows().empty() && current >= 0 && size_t(current) < ps.entries.size()) {
        const TFileEntry& entry = ps.entries[size_t(current)];
        initial =
            entry.IsDir ? entry.RealName : p->list()->model()->index(current, 0).data().toString();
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
    const QString name = *answer;
    if (CommandTexts::hasForbiddenCharacter(name)) {
        host_.dialogs->message(CommandTexts::invalidName(name), platform::MessageIcon::Warning,
                               platform::Ok);
        return;
    }
    // A backslash separates nested folders, as the user types it.
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = withSeparator(ps.folder) + relative;
    if (platform::FolderListing::isFolder(path)) {
        host_.dialogs->message(CommandTexts::folderExists(path), platform::MessageIcon::Warning,
                               platform::Ok);
    }
    const bool created = shellops::CreateFolderPath(path, [this](const QString& error) {
        host_.dialogs->message(error, platform::MessageIcon::Warning, platform::Ok);
    });
    if (!created) {
        return;
    }
    reread(p);
    const int row = p->panel().findFolderRow(name);
    if (q->panel().state().folder == ps.folder) {
        reread(q);
    }
    p->selectRow(row);
}

void FileCommands::ThreadCopyTerminated(TVxSCopyThread* sender) {
    PanelWidget* refresh = nullptr;
    switch (copyOrigin_) {
    case CopyOrigin::DragFromLeft:
        refresh = host_.right;
        break;
    case CopyOrigin::DragFromRight:
        refresh = host_.left;
        break;
    case CopyOrigin::Keyboard: {
        PanelWidget* active = host_.active();
        if (active != nullptr) {
            refresh = other(active);
        }
        break;
    }
    case CopyOrigin::Idle:
    case CopyOrigin::DropOnLeft:
    case CopyOrigin::DropOnRight:
        break;
    }
    if (refresh != nullptr) {
        rereadCopyTarget(refresh, true);
    }
    copyOrigin_ = CopyOrigin::Idle;
    if (copyThread_ == sender) {
        copyThread_ = nullptr;
    }
}

void FileCommands::ThreadMoveTerminated(TVxSMoveThread* sender) {
    for (PanelWidget* w : {host_.left, host_.right}) {
        if (w->panel().state().shellMode) {
            w->panel().readShellPlace(w->panel().state().shellPath);
        }
    }
    const bool bothExist = platform::FolderListing::isFolder(host_.left->panel().state().folder) &&
                           platform::FolderListing::isFolder(host_.right->panel().state().folder);
    PanelWidget* p = host_.active();
    if (bothExist && p != nullptr) {
        PanelWidget* q = other(p);
        const int remembered = p->panel().state().rememberedRow;
        reread(p);
        reread(q);
        p->selectRow(remembered);
    }
    if (moveThread_ == sender) {
        moveThread_ = nullptr;
    }
}

void FileCommands::ThreadDeleteTerminated(TVxSDeleteThread* sender) {
    PanelWidget* p = host_.active();
    if (p != nullptr) {
        PanelWidget* q = other(p);
        PanelState& ps = p->panel().state();
        PanelState& qs = q->panel().state();
        if (!ps.shellMode && platform::FolderListing::isFolder(ps.folder)) {
            const int remembered = ps.rememberedRow;
            reread(p);
            p->selectRow(remembered);
            if ((!qs.shellMode && !folderOpens(qs.folder)) || qs.folder == ps.folder) {
                qs.shellMode = false;
                qs.rootView = false;
                qs.folder = ps.folder;
                reread(q);
            }
        } else if (ps.shellMode) {
            p->panel().readShellPlace(ps.shellPath);
        }
    }
    if (deleteThread_ == sender) {
        deleteThread_ = nullptr;
    }
}
