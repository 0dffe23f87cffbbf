#include "panels/panel.h"

#include "panels/foldersize.h"
#include "panels/programflags.h"
#include "panels/rowformatter.h"

#include "platform/dialogs.h"
#include "platform/folderlisting.h"
#include "platform/launcher.h"
#include "platform/shellnamespace.h"
#include "platform/systemerror.h"
#include "platform/volumes.h"

#include <QStandardPaths>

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

} // namespace

Panel::Panel(PanelSide side, const PanelServices& services, QObject* parent)
    : QObject(parent), services_(services), reader_(services.volumes, services.shell),
      model_(state_, services.icons, this) {
    state_.side = side;
    reader_.setIcons(&services_.icons);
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
    const QString p = withoutSlash(path);
    if (p == QLatin1String("/")) {
        return p;
    }
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

void Panel::readFolder(const QString& path) {
    ++state_.generation;
    model_.beginUpdate();
    reader_.readFolder(state_, path);
    model_.endUpdate();
    Q_EMIT readDone();
}

void Panel::readShellPlace(const QString& parsingName) {
    ++state_.generation;
    model_.beginUpdate();
    const bool ok = reader_.readShellPlace(state_, parsingName);
    if (!ok) {
        state_.targetFolder = platform::Volumes::defaultDrive();
        reader_.readFolder(state_, state_.targetFolder);
    }
    model_.endUpdate();
    Q_EMIT readDone();
}

void Panel::readRootView() {
    ++state_.generation;
    model_.beginUpdate();
    reader_.readRootView(state_);
    model_.endUpdate();
    Q_EMIT readDone();
}

void Panel::resort() {
    model_.beginUpdate();
    FolderReader::resort(state_);
    model_.endUpdate();
}

QString Panel::pathText() const {
    return state_.shellMode ? state_.displayPath : state_.folder;
}

QString Panel::entryPath(int row) const {
    if (row < 0 || size_t(row) >= state_.entries.size()) {
        return QString();
    }
    return state_.entries[size_t(row)].hosszunev();
}

int Panel::findRowByCaption(const QString& caption) const {
    for (size_t i = 0; i < state_.entries.size(); ++i) {
        const RowText text = RowFormatter::format(state_, state_.entries[i], int(i));
        if (text.caption.compare(caption, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return 0;
}

int Panel::findFolderRow(const QString& name) const {
    return findRowByCaption(QLatin1Char('[') + name + QLatin1Char(']'));
}

void Panel::openEntry(int row) {
    if (row < 0 || size_t(row) >= state_.entries.size()) {
        return;
    }
    ProgramFlags::abort() = true;
    state_.filter = QStringLiteral("*");
    Q_EMIT filterResetRequested();
    // The read that follows decides the panel's mode: opening a file from a place, or a folder
    // that is then not entered, leaves the panel on the place.
    const TFileEntry e = state_.entries[size_t(row)];

    if (e.ShellNameSpace) {
        if (e.isParent()) {
            const QString came = state_.shellPath;
            readRootView();
            Q_EMIT navigated(state_.shellPath, services_.shell.displayName(state_.shellPath));
            Q_EMIT selectRowRequested(findRowByCaption(services_.shell.displayName(came)));
        } else if (e.IsDir) {
            readShellPlace(e.hosszunev());
            Q_EMIT navigated(state_.shellPath, services_.shell.displayName(state_.shellPath));
            Q_EMIT selectRowRequested(0);
        } else {
            openFile(e.hosszunev());
        }
        return;
    }

    const QString folder = e.IsDir || e.isDrive
                               ? (e.isParent() ? state_.folder : withSlash(e.hosszunev()))
                               : parentFolder(e.hosszunev());
    if (folder.size() < 1) {
        return;
    }
    if (e.SymLink) {
        followLink(e.hosszunev());
    } else if (e.IsFile) {
        openFile(e.hosszunev());
    } else {
        enterFolder(folder, e.isParent());
    }
    Q_EMIT commandLineEcho(e.RealName);
}

void Panel::enterFolder(const QString& path, bool parent) {
    state_.rememberedName = lastComponent(state_.folder);
    if (!platform::FolderListing::canEnumerate(path)) {
        const QString text =
            english()
                ? QStringLiteral("Access denied\r\nRun as Administrator?")
                : QStringLiteral("A hozzáféfés le van tiltva\r\nMegnyitod rendszergazdaként?");
        const platform::Button answer = services_.dialogs.message(
            text, platform::MessageIcon::Warning, platform::Yes | platform::No);
        if (answer == platform::Yes) {
            Q_EMIT restartElevatedRequested(path);
            return;
        }
        if (answer == platform::No) {
            return;
        }
    }
    if (!parent) {
        state_.targetFolder = withSlash(path);
        readFolder(state_.targetFolder);
        Q_EMIT navigated(state_.folder, lastComponent(state_.folder));
        Q_EMIT selectRowRequested(0);
        return;
    }
    if (platform::Volumes::isTopLevel(path)) {
        return;
    }
    state_.targetFolder = parentFolder(path);
    state_.parentNavigation = true;
    readFolder(state_.targetFolder);
    Q_EMIT navigated(state_.folder, lastComponent(state_.folder));
    Q_EMIT selectRowRequested(findFolderRow(state_.rememberedName));
}

void Panel::followLink(const QString& path) {
    int error = 0;
    const QString target = platform::FolderListing::finalPath(path, &error);
    if (target.isEmpty()) {
        services_.dialogs.message(path + QStringLiteral("\r\n") + platform::systemErrorText(error),
                                  platform::MessageIcon::Warning, platform::Ok);
        readAppDataFolder();
        return;
    }
    if (platform::FolderListing::isFolder(target)) {
        state_.targetFolder = withSlash(target);
        readFolder(state_.targetFolder);
        Q_EMIT navigated(state_.folder, lastComponent(state_.folder));
        Q_EMIT selectRowRequested(0);
        return;
    }
    // A link to a file: show the file where it lives, with the cursor on it.
    state_.targetFolder = parentFolder(target);
    readFolder(state_.targetFolder);
    Q_EMIT navigated(state_.folder, lastComponent(state_.folder));
    const QString name = lastComponent(target);
    int row = 0;
    for (size_t i = 0; i < state_.entries.size(); ++i) {
        if (state_.entries[i].RealName == name) {
            row = int(i);
            break;
        }
    }
    Q_EMIT selectRowRequested(row);
}

void Panel::openFile(const QString& path) {
    QString reason;
    const int error = services_.launcher.open(path, &reason);
    if (error != 0) {
        services_.dialogs.message(
            path + QStringLiteral("\r\n") +
                (reason.isEmpty() ? platform::systemErrorText(error) : reason),
            platform::MessageIcon::Warning, platform::Ok);
    }
}

void Panel::readAppDataFolder() {
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    state_.targetFolder = withSlash(appData);
    readFolder(state_.targetFolder);
    Q_EMIT navigated(state_.folder, lastComponent(state_.folder));
    Q_EMIT selectRowRequested(0);
}

void Panel::goUp(bool backspace) {
    if (state_.shellMode) {
        if (state_.rootView) {
            return;
        }
        const QString came = services_.shell.displayName(state_.shellPath);
        readRootView();
        Q_EMIT navigated(state_.shellPath, services_.shell.displayName(state_.shellPath));
        Q_EMIT selectRowRequested(findRowByCaption(came));
        return;
    }
    if (platform::Volumes::isTopLevel(state_.targetFolder.isEmpty() ? state_.folder
                                                                    : state_.targetFolder)) {
        return;
    }
    if (!backspace) {
        state_.filter = QStringLiteral("*");
        Q_EMIT filterResetRequested();
    }
    state_.rememberedName = lastComponent(state_.folder);
    state_.targetFolder = parentFolder(state_.folder);
    state_.parentNavigation = true;
    readFolder(state_.targetFolder);
    const int row = findFolderRow(state_.rememberedName);
    state_.rememberedName = lastComponent(state_.folder);
    Q_EMIT navigated(state_.folder, lastComponent(state_.folder));
    Q_EMIT selectRowRequested(row);
}

void Panel::goRoot() {
    if (state_.shellMode) {
        readRootView();
        Q_EMIT navigated(state_.shellPath, services_.shell.displayName(state_.shellPath));
        Q_EMIT selectRowRequested(0);
        return;
    }
    const QString root = services_.volumes.driveRoot(state_.folder);
    if (withSlash(state_.folder) == root) {
        return;
    }
    state_.filter = QStringLiteral("*");
    Q_EMIT filterResetRequested();
    const QString below = state_.folder.mid(root.size()).section(QLatin1Char('/'), 0, 0);
    state_.folder = state_.targetFolder = root;
    readFolder(root);
    Q_EMIT navigated(state_.folder, withoutSlash(root));
    Q_EMIT selectRowRequested(findFolderRow(below));
}

bool Panel::goToTypedPath(const QString& text) {
    if (state_.shellMode) {
        return false;
    }
    // The process has no current folder of its own: a relative path lies in this panel's folder.
    const QString path = platform::FolderListing::resolve(text.trimmed(), state_.folder);
    if (!platform::FolderListing::isFolder(path)) {
        return false;
    }
    state_.folder = path;
    state_.targetFolder = withSlash(path);
    readFolder(state_.targetFolder);
    Q_EMIT navigated(state_.folder, lastComponent(state_.folder));
    Q_EMIT selectRowRequested(0);
    return true;
}

void Panel::applyFilter(const QString& mask) {
    if (mask.isEmpty()) {
        return;
    }
    state_.filter = mask;
    if (state_.shellMode) {
        return;
    }
    state_.targetFolder = state_.folder;
    readFolder(state_.folder);
    Q_EMIT selectRowRequested(0);
}

void Panel::folderSize(int row) {
    if (state_.shellMode || row < 0 || size_t(row) >= state_.entries.size()) {
        return;
    }
    if (row == 0 && state_.entries[0].isParent()) {
        return;
    }
    ProgramFlags::abort() = false;
    const size_t index = size_t(row);
    state_.entries[index].SpaceMegyomva = true;
    state_.entries[index].ItemIndex = row;
    if (state_.entries[index].IsDir) {
        const QString path = state_.entries[index].hosszunev();
        const unsigned generation = state_.generation;
        const FolderSize::Result result = FolderSize::sum(path, ProgramFlags::abort());
        // A re-read while walking replaced the entry: drop the result.
        if (generation == state_.generation) {
            state_.entries[index].sumsize = result.bytes;
            model_.refreshRow(row);
        }
    }
    ProgramFlags::abort() = true;
}

int Panel::headerClicked(int column) {
    if (column == 4 || column < 0 || column > 4 || state_.entries.size() <= 2) {
        return -1;
    }
    QString caption;
    if (!state_.shellMode && state_.rememberedRow >= 0 &&
        size_t(state_.rememberedRow) < state_.entries.size()) {
        caption = RowFormatter::format(state_, state_.entries[size_t(state_.rememberedRow)],
                                       state_.rememberedRow)
                      .caption;
    }
    state_.sortColumn = column;
    if (column == state_.previousSortColumn) {
        state_.ascending = !state_.ascending;
    }
    if (state_.rootView) {
        readRootView();
    } else {
        resort();
    }
    model_.refreshHeader();
    state_.previousSortColumn = column;
    return caption.isEmpty() ? 0 : findRowByCaption(caption);
}
