#include "panels/panel.h"

#include "panels/archivefolderreader.h"
#include "panels/foldersize.h"
#include "panels/rowformatter.h"
#include "panels/sharedlistings.h"

#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/folderlisting.h"
#include "platform/iconlist.h"
#include "platform/joblist.h"
#include "platform/launcher.h"
#include "platform/memoryadvice.h"
#include "platform/shellnamespace.h"
#include "platform/systemerror.h"
#include "platform/texts.h"
#include "platform/volumes.h"
#include "platform/workerthreads.h"

#include "archivefs/archiveformat.h"
#include "archivefs/openarchive.h"
#include "archivefs/passwordquestion.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMetaMethod>
#include <QPointer>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

QString withSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString withoutSlash(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) {
        p.chop(1);
    }
    return p;
}

constexpr std::size_t LargeListing = 10000;

// Large lists are freed on a worker, so swapping in a new listing costs the main thread
// nothing per entry. Small ones, and one that another panel still holds, go at once.
void disposeLater(EntryList&& entries) {
    if (entries.size() < LargeListing || entries.isShared()) {
        entries.clear();
        return;
    }
    EntryList old;
    old.swap(entries);
    platform::WorkerThreads::detach([old = std::move(old)]() mutable {
        old.clear();
        platform::returnFreePages();
    });
}

} // namespace

// What a read is asked to do.
struct Panel::Request {
    enum class Kind {
        Folder,  // list path, falling back to the drive root or "/"
        Place,   // list the place path; a place that cannot be parsed lists "/"
        Root,    // the drives and places
        Resort,  // list the shown folder again with the panel's present sort settings
        Enter,   // as Folder, but refused (accessDenied) when path cannot be enumerated
        Typed,   // as Folder, but refused when path is no folder
        History, // as Folder, but refused when path is no folder or cannot be enumerated
        Link,    // resolve the link path: its folder, or the folder of its file with the
                 // cursor on the file
        Archive, // list the archive path, or copy the file of an archive it names; refused
                 // when it cannot be read
    };
    Kind kind = Kind::Folder;
    QString path;
};

// The read under way. Its thread keeps its own copy of what it needs; the panel forgets the
// read by dropping this.
struct Panel::Pending {
    Request request;
    Then then;
};

// One read that panels asking for the same listing in the same turn of the event loop wait
// for together (both panels on one folder at start, or both refreshed after a command):
// the folder is read once and they hold one listing. A request in a later turn reads anew,
// since the folder may have changed after this read listed it.
struct Panel::SharedRead {
    Request request;
    PanelState snapshot; // what the read was asked with
    const platform::Volumes* volumes = nullptr;
    const platform::ShellNamespace* shell = nullptr;
    bool joinable = true;
    std::vector<std::pair<QPointer<Panel>, std::weak_ptr<Pending>>> waiting;

    bool serves(const Request& other, const PanelState& state,
                const PanelServices& services) const {
        const PanelState& s = snapshot;
        return joinable && request.kind == other.kind && request.path == other.path &&
               volumes == &services.volumes && shell == &services.shell &&
               s.folder == state.folder && s.filter == state.filter &&
               s.showHidden == state.showHidden && s.sortColumn == state.sortColumn &&
               s.ascending == state.ascending && s.shellMode == state.shellMode &&
               s.shellPath == state.shellPath && s.displayPath == state.displayPath &&
               s.rootView == state.rootView && s.drive == state.drive;
    }
};

std::vector<std::shared_ptr<Panel::SharedRead>>& Panel::joinableReads() {
    static std::vector<std::shared_ptr<SharedRead>> reads;
    return reads;
}

Panel::Panel(PanelSide side, const PanelServices& services, QObject* parent)
    : QObject(parent), services_(services),
      reader_(std::make_shared<FolderReader>(services.volumes, services.shell)),
      model_(state_, services.icons, this) {
    open_ = new platform::DeadlineCall(this);
    state_.side = side;
    SharedListings::add(&state_, [this] { model_.refreshAll(); });
    connect(&iconWorker_, &IconWorker::iconRead, this, &Panel::applyIcon);
    connect(&storedBitsWorker_, &StoredBitsWorker::bitsRead, this, &Panel::applyStoredBits);
    slowTimer_.setSingleShot(true);
    slowTimer_.setInterval(SlowReadMs);
    connect(&slowTimer_, &QTimer::timeout, this, [this] {
        if (pending_) {
            setSlow(true);
        }
    });
}

Panel::~Panel() {
    SharedListings::remove(&state_);
}

bool Panel::english() const {
    return !services_.english || services_.english();
}

QString Panel::parentFolder(const QString& path) {
    const QString p = withoutSlash(path);
    const int cut = p.lastIndexOf(QLatin1Char('/'));
    if (cut <= 0) {
        return QStringLiteral("/");
    }
    return p.left(cut + 1);
}

QString Panel::lastComponent(const QString& path) {
    QString p = withoutSlash(path);
    if (p == QLatin1String("/")) {
        return p;
    }
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

void Panel::setStartPosition(const QString& folder, const QString& drive, int sortColumn,
                             bool ascending) {
    state_.folder = state_.targetFolder = folder;
    state_.drive = drive;
    state_.sortColumn = state_.previousSortColumn = sortColumn;
    state_.ascending = ascending;
}

// ---- Reading ----

void Panel::readFolder(const QString& path, Then then) {
    startRead({Request::Kind::Folder, path}, std::move(then));
}

void Panel::readShellPlace(const QString& parsingName, Then then) {
    startRead({Request::Kind::Place, parsingName}, std::move(then));
}

void Panel::readRootView(Then then) {
    startRead({Request::Kind::Root, QString()}, std::move(then));
}

void Panel::readExistingFolder(const QString& path, Then then) {
    startRead({Request::Kind::History, path}, std::move(then));
}

void Panel::reread(Then then) {
    if (state_.rootView) {
        readRootView(std::move(then));
    } else if (state_.shellMode) {
        readShellPlace(state_.shellPath, std::move(then));
    } else {
        readFolder(state_.folder, std::move(then));
    }
}

void Panel::resort(Then then) {
    if (state_.shellMode || state_.entries.size() <= MainThreadSortLimit) {
        iconWorker_.stop();
        model_.beginUpdate();
        FolderReader::resort(state_);
        // The rows moved: work started on the old order must not land on them.
        ++state_.generation;
        index_ = NameIndex(state_.entries);
        model_.endUpdate();
        startIconWorker();
        if (reader_->storedAfterListing(state_.drive)) {
            storedBitsWorker_.start(state_.folder, storedWorkItems(state_), state_.generation);
        }
        if (then) {
            then(ReadOutcome{});
        }
        return;
    }
    startRead({Request::Kind::Resort, state_.folder}, std::move(then));
}

QString Panel::readingTarget() const {
    return pending_ ? pending_->request.path : QString();
}

void Panel::cancelRead() {
    if (!pending_) {
        return;
    }
    pending_.reset();
    slowTimer_.stop();
    setSlow(false);
}

void Panel::stopWork() {
    cancelRead();
    for (const QPointer<platform::Job>& job : sums_) {
        if (job) {
            job->requestStop();
        }
    }
    sums_.clear();
}

void Panel::setSlow(bool slow) {
    if (slow_ == slow) {
        return;
    }
    slow_ = slow;
    Q_EMIT readingChanged(slow);
}

void Panel::startRead(Request request, Then then) {
    iconWorker_.stop();
    storedBitsWorker_.stop();
    auto pending = std::make_shared<Pending>();
    pending->request = request;
    pending->then = std::move(then);
    pending_ = pending;
    if (!slowTimer_.isActive() && !slow_) {
        slowTimer_.start();
    }

    // The worker gets a copy of the panel's settings and position, never the panel itself.
    PanelState snapshot;
    snapshot.side = state_.side;
    snapshot.folder = state_.folder;
    snapshot.filter = state_.filter;
    snapshot.showHidden = state_.showHidden;
    snapshot.sortColumn = state_.sortColumn;
    snapshot.ascending = state_.ascending;
    snapshot.shellMode = state_.shellMode;
    snapshot.shellPath = state_.shellPath;
    snapshot.displayPath = state_.displayPath;
    snapshot.rootView = state_.rootView;
    snapshot.drive = state_.drive;

    std::vector<std::shared_ptr<SharedRead>>& reads = joinableReads();
    for (const std::shared_ptr<SharedRead>& read : reads) {
        if (read->serves(request, snapshot, services_)) {
            read->waiting.emplace_back(this, pending);
            return;
        }
    }
    auto shared = std::make_shared<SharedRead>();
    shared->request = request;
    shared->snapshot = snapshot;
    shared->volumes = &services_.volumes;
    shared->shell = &services_.shell;
    shared->waiting.emplace_back(this, pending);
    reads.push_back(shared);
    // Joinable until the event loop turns: what it delivers next may be news of a change.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = std::weak_ptr<SharedRead>(shared)] {
            if (const std::shared_ptr<SharedRead> read = weak.lock()) {
                read->joinable = false;
                std::erase(joinableReads(), read);
            }
        },
        Qt::QueuedConnection);

    platform::WorkerThreads::detach([shared, reader = reader_, request,
                                     volumes = &services_.volumes,
                                     state = std::move(snapshot)]() mutable {
        using Kind = Request::Kind;
        ReadOutcome outcome;
        std::vector<QString> iconNames;
        const QString base =
            state.folder.startsWith(QLatin1Char('/')) ? state.folder : QStringLiteral("/");
        // Folders inside archives are listed from the archive.
        ArchiveFolderReader::Outcome archived;
        if (request.kind != Kind::Place && request.kind != Kind::Root &&
            request.kind != Kind::Link) {
            archived = ArchiveFolderReader::read(
                state,
                request.kind == Kind::Typed
                    ? platform::FolderListing::resolve(request.path.trimmed(), base)
                    : request.path,
                *volumes, request.kind == Kind::Archive);
            outcome.reason = archived.reason;
            if (!archived.fallback.isEmpty()) {
                archived.handled = false;
                request = {Kind::Folder, archived.fallback};
            } else if (archived.handled) {
                request.kind = Kind::Archive;
                outcome.refused = archived.refused;
                outcome.openCopy = archived.openCopy;
                outcome.copyHolder = archived.copyHolder;
                outcome.needsPassword = archived.needsPassword;
                outcome.wrongPassword = archived.wrongPassword;
                outcome.passwordFor = archived.passwordFor;
            } else if (request.kind == Kind::Archive) {
                outcome.refused = true;
                outcome.error = ENOENT;
            }
        }
        switch (request.kind) {
        case Kind::Enter:
            if (!platform::FolderListing::canEnumerate(request.path)) {
                outcome.refused = true;
                outcome.error = EACCES;
            }
            break;
        case Kind::Typed: {
            request.path = platform::FolderListing::resolve(request.path.trimmed(), base);
            if (!platform::FolderListing::isFolder(request.path)) {
                outcome.refused = true;
                outcome.error = platform::FolderListing::exists(request.path) ? ENOTDIR : ENOENT;
            }
            break;
        }
        case Kind::History:
            if (!platform::FolderListing::isFolder(request.path) ||
                !platform::FolderListing::canEnumerate(request.path)) {
                outcome.refused = true;
                outcome.error = ENOENT;
            }
            break;
        case Kind::Link: {
            int error = 0;
            const QString target = platform::FolderListing::finalPath(request.path, &error);
            if (target.isEmpty()) {
                outcome.refused = true;
                outcome.error = error;
            } else if (platform::FolderListing::isFolder(target)) {
                request.path = withSlash(target);
            } else {
                request.path = parentFolder(target);
                outcome.cursorName = lastComponent(target);
            }
            break;
        }
        default:
            break;
        }
        if (!outcome.refused && !archived.handled) {
            switch (request.kind) {
            case Kind::Place:
                if (!reader->readShellPlace(state, request.path, iconNames)) {
                    state.targetFolder = platform::Volumes::defaultDrive();
                    reader->readFolder(state, state.targetFolder);
                }
                break;
            case Kind::Root:
                reader->readRootView(state, iconNames);
                break;
            default: {
                state.targetFolder = request.path;
                const FolderReader::Outcome listed = reader->readFolder(state, request.path);
                // A folder that could be opened but not listed (it went away or became
                // unreadable meanwhile): the panel stays where it was and says why.
                if (listed.error != 0) {
                    outcome.refused = true;
                    outcome.error = listed.error;
                    outcome.failedFolder = state.folder;
                }
                break;
            }
            }
        }
        if (state.entries.size() >= LargeListing) {
            // The read's own scratch (the names as read, the sort's buffers) is freed by now.
            platform::returnFreePages();
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            return;
        }
        // Built here with the listing, so the main thread finds rows by name at once.
        NameIndex index(state.entries);
        std::vector<IconWorker::Item> iconItems = iconWorkItems(state);
        std::vector<StoredBitsWorker::Item> storedItems;
        if (reader->storedAfterListing(state.drive)) {
            storedItems = storedWorkItems(state);
        }
        QMetaObject::invokeMethod(
            app,
            [shared, state = std::move(state), outcome = std::move(outcome),
             iconNames = std::move(iconNames), index = std::move(index),
             iconItems = std::move(iconItems), storedItems = std::move(storedItems)]() mutable {
                shared->joinable = false;
                std::erase(joinableReads(), shared);
                // Every panel still waiting gets the result; the copies share one listing. A
                // panel's next step may start another read or close a panel: each is asked
                // again right before its turn.
                std::vector<std::pair<QPointer<Panel>, std::shared_ptr<Pending>>> receivers;
                for (const auto& [panel, weak] : shared->waiting) {
                    if (std::shared_ptr<Pending> pending = weak.lock()) {
                        receivers.emplace_back(panel, std::move(pending));
                    }
                }
                for (std::size_t i = 0; i < receivers.size(); ++i) {
                    const auto& [panel, pending] = receivers[i];
                    if (!panel || panel->pending_ != pending) {
                        continue;
                    }
                    if (i + 1 == receivers.size()) {
                        panel->finishRead(pending, std::move(state), outcome, std::move(iconNames),
                                          std::move(index), std::move(iconItems),
                                          std::move(storedItems));
                        return;
                    }
                    // The stored bits land in the shared listing itself: one worker reads
                    // them for every panel showing it, and the others paint from it.
                    panel->finishRead(pending, state, outcome, iconNames, index, iconItems,
                                      std::exchange(storedItems, {}));
                }
                disposeLater(std::move(state.entries));
            },
            Qt::QueuedConnection);
    });
}

void Panel::finishRead(const std::shared_ptr<Pending>& pending, PanelState result,
                       const ReadOutcome& outcome, std::vector<QString> iconNames, NameIndex index,
                       std::vector<IconWorker::Item> iconItems,
                       std::vector<StoredBitsWorker::Item> storedItems) {
    pending_.reset();
    slowTimer_.stop();
    setSlow(false);
    if (!outcome.refused) {
        FolderReader::resolveIcons(result.entries, iconNames, services_.icons);
        // The other panel may show an equal listing of this folder already: hold that one.
        if (const EntryList* shown = SharedListings::find(state_, result)) {
            EntryList own;
            own.swap(result.entries);
            result.entries.shareWith(*shown);
            index.rebind(*shown); // the same names in the same rows
            disposeLater(std::move(own));
        }
        model_.beginUpdate();
        state_.entries.swap(result.entries);
        index_ = std::move(index);
        state_.folder = result.folder;
        state_.targetFolder = result.targetFolder;
        state_.drive = result.drive;
        state_.shellMode = result.shellMode;
        state_.shellPath = result.shellPath;
        state_.displayPath = result.displayPath;
        state_.rootView = result.rootView;
        state_.archive = result.archive;
        state_.archiveNode = result.archiveNode;
        state_.folderCount = result.folderCount;
        state_.fileCount = result.fileCount;
        state_.sizeSumKB = result.sizeSumKB;
        state_.hasExe = result.hasExe;
        ++state_.generation;
        model_.endUpdate();
        disposeLater(std::move(result.entries));
        if (!state_.shellMode) {
            // Recorded only: the process stays out of the folder, so its volume can be
            // unmounted. Inside an archive, programs start in the folder holding it.
            platform::FolderListing::setCurrentFolder(
                state_.inArchive() ? parentFolder(state_.archive->outermost().file)
                                   : state_.folder);
        }
        Q_EMIT readDone();
    }
    if (!outcome.failedFolder.isEmpty()) {
        Q_EMIT readFailed(outcome.failedFolder, outcome.error);
    }
    if (!outcome.reason.isEmpty()) {
        services_.dialogs.message(outcome.reason, platform::MessageIcon::Warning, platform::Ok);
    }
    if (outcome.refused) {
        startIconWorker();
    } else {
        startIconWorker(std::move(iconItems));
        storedBitsWorker_.start(state_.folder, std::move(storedItems), state_.generation);
    }
    if (pending->then) {
        pending->then(outcome);
    }
}

std::vector<IconWorker::Item> Panel::iconWorkItems(const PanelState& state) {
    std::vector<IconWorker::Item> items;
    // The files of an archive have no path to read an icon from.
    if (state.shellMode || state.inArchive()) {
        return items;
    }
    const EntryList& entries = state.entries; // read only: a shared listing stays shared
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TFileEntry& e = entries[i];
        if (e.updated) {
            continue;
        }
        if (const IconWorker::Kind kind = IconWorker::kindOf(e); kind != IconWorker::Kind::None) {
            items.push_back({int(i), e.longName(), kind});
        }
    }
    return items;
}

std::vector<StoredBitsWorker::Item> Panel::storedWorkItems(const PanelState& state) {
    std::vector<StoredBitsWorker::Item> items;
    if (state.shellMode) {
        return items;
    }
    const EntryList& entries = state.entries; // read only: a shared listing stays shared
    auto wanted = [&](const TFileEntry& e) {
        return e.storedAttrPending && e.folder == state.folder;
    };
    // Sized once: the copies a growing list leaves behind stay in the reading thread's heap.
    items.reserve(std::size_t(std::count_if(entries.begin(), entries.end(), wanted)));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (wanted(entries[i])) {
            items.push_back({int(i), entries[i].RealName});
        }
    }
    return items;
}

void Panel::applyStoredBits(unsigned generation, const std::vector<StoredBitsWorker::Bits>& bits) {
    // Rows of another listing or order, or a row painted meanwhile (it read its own).
    if (generation != state_.generation) {
        return;
    }
    for (const StoredBitsWorker::Bits& b : bits) {
        if (b.row < 0 || std::size_t(b.row) >= state_.entries.size()) {
            continue;
        }
        TFileEntry& e = state_.entries.sharedAt(std::size_t(b.row));
        if (!e.storedAttrPending) {
            continue;
        }
        const std::int32_t before = e.attr;
        FolderReader::applyStored(e, b.stored);
        if (e.attr != before) {
            model_.refreshRow(b.row);
        }
    }
}

void Panel::startIconWorker() {
    startIconWorker(iconWorkItems(state_));
}

void Panel::startIconWorker(std::vector<IconWorker::Item> items) {
    if (state_.shellMode) {
        return;
    }
    iconWorker_.start(std::move(items), state_.generation);
}

void Panel::applyIcon(unsigned generation, int row, const IconWorker::Icon& icon) {
    // A read since the worker took its list replaced the rows: the icon belongs to none.
    if (generation != state_.generation || row < 0 || std::size_t(row) >= state_.entries.size()) {
        return;
    }
    int index = -1;
    if (!icon.images.empty()) {
        index = services_.icons.indexForImages(icon.images);
    } else if (!icon.iconName.isEmpty()) {
        if (QIcon::hasThemeIcon(icon.iconName)) {
            index = services_.icons.indexForIconName(icon.iconName);
        }
    }
    TFileEntry& e = state_.entries.sharedAt(std::size_t(row));
    if (index < 0) {
        // Nothing inside: the icon of its type.
        index = services_.icons.indexForFileName(e.RealName);
    }
    e.ImageIndex = index;
    e.updated = true;
    model_.refreshRow(row);
}

// ---- Lookups ----

QString Panel::pathText() const {
    return state_.shellMode ? state_.displayPath : state_.folder;
}

QString Panel::entryPath(int row) const {
    if (row < 0 || size_t(row) >= state_.entries.size()) {
        return QString();
    }
    return state_.entries[size_t(row)].longName();
}

const NameIndex& Panel::nameIndex() const {
    if (!index_.covers(state_.entries)) {
        index_ = NameIndex(state_.entries);
    }
    return index_;
}

int Panel::findRowByName(const QString& name, bool folder) const {
    return nameIndex().find(name, folder);
}

int Panel::findRowByExactName(const QString& name) const {
    return nameIndex().findExact(name);
}

int Panel::findRowByCaption(const QString& caption) const {
    const bool bracketed = caption.size() > 2 && caption.startsWith(QLatin1Char('[')) &&
                           caption.endsWith(QLatin1Char(']'));
    return std::max(0, findRowByName(bracketed ? caption.mid(1, caption.size() - 2) : caption));
}

int Panel::findRowByPrefix(const QString& prefix, int start) const {
    const int count = int(state_.entries.size());
    if (prefix.isEmpty() || count == 0) {
        return -1;
    }
    start = std::clamp(start, 0, count - 1);
    for (int n = 0; n < count; ++n) {
        const int row = (start + n) % count;
        const TFileEntry& e = state_.entries[size_t(row)];
        if (!e.isParent() && e.RealName.startsWith(prefix, Qt::CaseInsensitive)) {
            return row;
        }
    }
    return -1;
}

int Panel::findFolderRow(const QString& name) const {
    return std::max(0, findRowByName(name, true));
}

// ---- Navigation ----

void Panel::emitNavigated() {
    if (state_.shellMode) {
        Q_EMIT navigated(state_.shellPath, services_.shell.displayName(state_.shellPath));
    } else {
        Q_EMIT navigated(state_.folder, lastComponent(state_.folder));
    }
}

void Panel::navigateTo(const QString& folder, const QString& cursorName) {
    readFolder(withSlash(folder), [this, cursorName](const ReadOutcome&) {
        emitNavigated();
        Q_EMIT selectRowRequested(cursorName.isEmpty() ? 0
                                                       : std::max(0, findRowByName(cursorName)));
    });
}

void Panel::openEntry(int row, bool withApplication) {
    if (row < 0 || size_t(row) >= state_.entries.size()) {
        return;
    }
    stopWork();
    state_.filter = QStringLiteral("*");
    Q_EMIT filterResetRequested();
    // The read that follows decides the panel's mode: opening a file from a place, or a folder
    // that is then not entered, leaves the panel on the place.
    const TFileEntry e = std::as_const(state_.entries)[size_t(row)];

    if (e.ShellNameSpace) {
        if (e.isParent()) {
            const QString came = services_.shell.displayName(state_.shellPath);
            readRootView([this, came](const ReadOutcome&) {
                emitNavigated();
                Q_EMIT selectRowRequested(findRowByCaption(came));
            });
        } else if (e.IsDir) {
            readShellPlace(e.longName(), [this](const ReadOutcome&) {
                emitNavigated();
                Q_EMIT selectRowRequested(0);
            });
        } else {
            openFile(e.longName(), withApplication);
        }
        return;
    }

    const QString folder = e.IsDir || e.isDrive
                               ? (e.isParent() ? state_.folder : withSlash(e.longName()))
                               : parentFolder(e.longName());
    if (folder.size() < 1) {
        return;
    }
    if (state_.inArchive() && !e.IsDir) {
        enterArchive(e.longName());
    } else if (e.SymLink) {
        followLink(e.longName());
    } else if (e.IsFile) {
        openFile(e.longName(), withApplication);
    } else {
        enterFolder(folder, e.isParent());
    }
    Q_EMIT commandLineEcho(e.RealName);
}

void Panel::enterFolder(const QString& path, bool parent) {
    if (parent && platform::Volumes::isTopLevel(path)) {
        return;
    }
    state_.rememberedName = lastComponent(state_.folder);
    const QString target = parent ? parentFolder(path) : withSlash(path);
    const QString remembered = state_.rememberedName;
    if (parent) {
        state_.parentNavigation = true;
    }
    auto entered = [this, parent, remembered](const ReadOutcome&) {
        emitNavigated();
        Q_EMIT selectRowRequested(parent ? cameFromRow(remembered) : 0);
    };
    startRead({Request::Kind::Enter, target}, [this, target, entered](const ReadOutcome& outcome) {
        if (!outcome.refused) {
            entered(outcome);
            return;
        }
        if (outcome.needsPassword || !outcome.reason.isEmpty()) {
            // An archive that needs a password, or could not be read (said already).
            if (outcome.needsPassword &&
                archivefs::askPassword(services_.dialogs, outcome.passwordFor,
                                       outcome.wrongPassword, english())) {
                enterFolder(target, false);
            }
            return;
        }
        const QString text =
            platform::Texts(english()).text("Access denied\r\nRun as Administrator?");
        const platform::Button answer = services_.dialogs.message(
            text, platform::MessageIcon::Warning, platform::Yes | platform::No);
        if (answer == platform::Yes) {
            Q_EMIT restartElevatedRequested(target);
            return;
        }
        if (answer == platform::No) {
            return;
        }
        readFolder(target, entered);
    });
}

void Panel::followLink(const QString& path) {
    startRead({Request::Kind::Link, path}, [this, path](const ReadOutcome& outcome) {
        if (outcome.refused) {
            services_.dialogs.message(path + QStringLiteral("\r\n") +
                                          platform::systemErrorText(outcome.error),
                                      platform::MessageIcon::Warning, platform::Ok);
            readAppDataFolder();
            return;
        }
        emitNavigated();
        // A link to a file shows the file where it lives, with the cursor on it.
        Q_EMIT selectRowRequested(
            outcome.cursorName.isEmpty() ? 0 : std::max(0, findRowByName(outcome.cursorName)));
    });
}

void Panel::openFile(const QString& path, bool withApplication) {
    if (!withApplication && fileHandler_ && fileHandler_(path)) {
        return;
    }
    struct Opened {
        int error = 0;
        QString reason;
        bool archive = false; // an archive: it opens as a folder
    };
    // Opening looks at the file and starts a program in its folder: both wait for its mount.
    platform::Launcher* launcher = &services_.launcher;
    const auto deadline = platform::DeadlineCall::deadlineFromNow();
    open_->start<Opened>(
        path,
        [launcher, path, deadline, withApplication] {
            Opened opened;
            if (!platform::FolderListing::exists(path) ||
                platform::DeadlineCall::isPast(deadline)) {
                opened.error = ENOENT;
            } else if (!withApplication && archivefs::isArchiveFile(path)) {
                opened.archive = true;
            } else {
                opened.error = launcher->open(path, &opened.reason);
            }
            return opened;
        },
        [this, path](std::optional<Opened> opened) {
            if (opened && opened->archive) {
                enterArchive(path);
                return;
            }
            if (!opened) {
                services_.dialogs.message(platform::DeadlineCall::notAnsweringText(
                                              platform::DeadlineCall::driveOf(path), english()),
                                          platform::MessageIcon::Warning, platform::Ok);
                return;
            }
            if (opened->error == platform::Launcher::NoApplication &&
                isSignalConnected(QMetaMethod::fromSignal(&Panel::openWithRequested))) {
                Q_EMIT openWithRequested(path);
                return;
            }
            if (opened->error != 0) {
                services_.dialogs.message(path + QStringLiteral("\r\n") +
                                              (opened->reason.isEmpty()
                                                   ? platform::systemErrorText(opened->error)
                                                   : opened->reason),
                                          platform::MessageIcon::Warning, platform::Ok);
            }
        });
}

void Panel::enterArchive(const QString& path) {
    const QString came = lastComponent(path);
    startRead({Request::Kind::Archive, path}, [this, path, came](const ReadOutcome& outcome) {
        if (outcome.needsPassword) {
            if (archivefs::askPassword(services_.dialogs, outcome.passwordFor,
                                       outcome.wrongPassword, english())) {
                enterArchive(path);
            }
            return;
        }
        if (!outcome.openCopy.isEmpty()) {
            openedCopies_.push_back(outcome.copyHolder);
            openFile(outcome.openCopy, true);
            return;
        }
        if (outcome.refused) {
            return;
        }
        emitNavigated();
        Q_EMIT selectRowRequested(0);
    });
}

int Panel::cameFromRow(const QString& name) const {
    const int folder = findRowByName(name, true);
    return folder >= 0 ? folder : std::max(0, findRowByName(name));
}

void Panel::readAppDataFolder() {
    navigateTo(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

void Panel::goUp(bool backspace) {
    if (state_.shellMode && !isReading()) {
        if (state_.rootView) {
            return;
        }
        const QString came = services_.shell.displayName(state_.shellPath);
        readRootView([this, came](const ReadOutcome&) {
            emitNavigated();
            Q_EMIT selectRowRequested(findRowByCaption(came));
        });
        return;
    }
    // While a folder is still being read, up means up from there: a mount that does not
    // answer is left the way it was entered.
    const QString from = isReading() && !readingTarget().startsWith(QLatin1String("::"))
                             ? readingTarget()
                             : state_.folder;
    if (from.isEmpty() || platform::Volumes::isTopLevel(from)) {
        return;
    }
    if (!backspace) {
        state_.filter = QStringLiteral("*");
        Q_EMIT filterResetRequested();
    }
    const QString came = lastComponent(from);
    state_.rememberedName = came;
    state_.parentNavigation = true;
    readFolder(parentFolder(from), [this, came](const ReadOutcome&) {
        const int row = cameFromRow(came);
        state_.rememberedName = lastComponent(state_.folder);
        emitNavigated();
        Q_EMIT selectRowRequested(row);
    });
}

void Panel::goRoot() {
    if (state_.shellMode) {
        readRootView([this](const ReadOutcome&) {
            emitNavigated();
            Q_EMIT selectRowRequested(0);
        });
        return;
    }
    const QString root = services_.volumes.driveRoot(state_.folder);
    if (withSlash(state_.folder) == root) {
        return;
    }
    state_.filter = QStringLiteral("*");
    Q_EMIT filterResetRequested();
    const QString below = state_.folder.mid(root.size()).section(QLatin1Char('/'), 0, 0);
    readFolder(root, [this, root, below](const ReadOutcome&) {
        Q_EMIT navigated(state_.folder, withoutSlash(root));
        Q_EMIT selectRowRequested(findFolderRow(below));
    });
}

void Panel::goToTypedPath(const QString& text) {
    if (state_.shellMode) {
        return;
    }
    startRead({Request::Kind::Typed, text}, [this, text](const ReadOutcome& outcome) {
        if (outcome.refused) {
            Q_EMIT typedPathRefused(text, outcome.error);
            return;
        }
        emitNavigated();
        Q_EMIT selectRowRequested(0);
    });
}

void Panel::applyFilter(const QString& mask) {
    if (mask.isEmpty()) {
        return;
    }
    state_.filter = mask;
    if (state_.shellMode) {
        return;
    }
    readFolder(state_.folder, [this](const ReadOutcome&) { Q_EMIT selectRowRequested(0); });
}

void Panel::folderSize(int row) {
    if (state_.shellMode || row < 0 || size_t(row) >= state_.entries.size() ||
        services_.jobs == nullptr) {
        return;
    }
    if (row == 0 && state_.entries[0].isParent()) {
        return;
    }
    const size_t index = size_t(row);
    TFileEntry& entry = state_.entries[index];
    entry.SpaceMegyomva = true;
    entry.ItemIndex = row;
    if (!entry.IsDir) {
        return;
    }
    const QString path = entry.longName();
    const QString name = entry.RealName;
    const unsigned generation = state_.generation;
    auto sum = std::make_shared<FolderSize::Result>();
    auto job =
        std::make_unique<platform::Job>(platform::JobKind::FolderSize, QStringList{path}, QString(),
                                        [sum, path](const platform::StopToken& stop) {
                                            *sum = FolderSize::sum(path, *stop.flag());
                                            platform::OperationResult result;
                                            result.cancelled = result.aborted = sum->stopped;
                                            return result;
                                        });
    connect(job.get(), &platform::Job::finished, this, [this, sum, generation, row, name] {
        // A read since the sum began replaced the entries: drop the result.
        if (generation != state_.generation || size_t(row) >= state_.entries.size() ||
            state_.entries[size_t(row)].RealName != name) {
            return;
        }
        state_.entries[size_t(row)].sumsize = sum->bytes;
        model_.refreshRow(row);
        Q_EMIT folderSizeDone(row, int(sum->unreadable), sum->firstReason);
    });
    std::erase_if(sums_, [](const QPointer<platform::Job>& j) { return j.isNull(); });
    sums_.emplace_back(services_.jobs->start(std::move(job)));
}

void Panel::headerClicked(int column) {
    if (column == 4 || column < 0 || column > 4 || state_.entries.size() <= 2) {
        return;
    }
    QString name;
    if (!state_.shellMode && state_.rememberedRow >= 0 &&
        size_t(state_.rememberedRow) < state_.entries.size()) {
        name = state_.entries[size_t(state_.rememberedRow)].RealName;
    }
    state_.sortColumn = column;
    if (column == state_.previousSortColumn) {
        state_.ascending = !state_.ascending;
    }
    state_.previousSortColumn = column;
    auto placeCursor = [this, name](const ReadOutcome&) {
        model_.refreshHeader();
        Q_EMIT selectRowRequested(name.isEmpty() ? 0 : std::max(0, findRowByName(name)));
    };
    if (state_.rootView) {
        readRootView(placeCursor);
    } else {
        resort(placeCursor);
    }
}
