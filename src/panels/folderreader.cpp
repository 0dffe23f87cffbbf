#include "panels/folderreader.h"

#include "platform/path.h"
#include "platform/textdecoding.h"

#include "panels/entrysorter.h"
#include "panels/wildcardmask.h"

#include "platform/attributes.h"
#include "platform/deadline.h"
#include "platform/folderlisting.h"
#include "platform/iconlist.h"
#include "platform/shellnamespace.h"
#include "platform/storedattributereader.h"
#include "platform/volumes.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <memory>
#include <optional>

namespace {

QString withSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Most entries of a folder share a handful of extensions: hand out one shared string per
// extension instead of allocating one per entry.
class ExtensionPool {
public:
    QString get(QStringView extension) {
        for (const QString& known : known_) {
            if (known.size() == extension.size() &&
                QStringView(known).compare(extension, Qt::CaseInsensitive) == 0) {
                return known;
            }
        }
        QString lower = extension.toString().toLower();
        if (known_.size() < 64) {
            known_.push_back(lower);
        }
        return lower;
    }

private:
    std::vector<QString> known_;
};

int extensionDotOf(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot marks a hidden name, not an extension; ".." has none either.
    return dot > 0 && dot < name.size() - 1 ? dot : -1;
}

// A drive of the root view that does not answer at once still counts as a folder.
bool isFolderInTime(const QString& path) {
    auto folder = std::make_shared<bool>(true);
    return !platform::runWithDeadline(path, std::chrono::milliseconds(300), [folder, path] {
        *folder = platform::FolderListing::isFolder(path);
    }) || *folder;
}

void resetCounters(PanelState& panel) {
    panel.folderCount = 0;
    panel.fileCount = 0;
    panel.sizeSumKB = 0;
    panel.hasExe = false;
}

} // namespace

FolderReader::FolderReader(const platform::Volumes& volumes, const platform::ShellNamespace& shell)
    : volumes_(volumes), shell_(shell) {}

QString FolderReader::nearestFolderAbove(const QString& gone) const {
    const platform::Path root = platform::Path::fromString(volumes_.driveRoot(gone));
    platform::Path up = platform::Path::fromString(gone).parent();
    while (!up.isEmpty() && up.isChildOf(root)) {
        if (platform::FolderListing::isFolder(up.toString()) &&
            platform::FolderListing::canOpen(up.toString())) {
            return up.toString();
        }
        up = up.parent();
    }
    return QString();
}

void FolderReader::fillNameParts(TFileEntry& e) {
    e.extensionDot = extensionDotOf(e.RealName);
    e.kit = e.extensionDot > 0 ? e.RealName.mid(e.extensionDot + 1).toLower() : QString();
}

FolderReader::Outcome FolderReader::readFolder(PanelState& panel, const QString& path) const {
    Outcome out;
    panel.shellMode = false;
    panel.rootView = false;
    chooseFolder(panel, path, out);
    out.error = listFolder(panel);
    // The folder went away between the checks and its read (a program deleting a tree takes
    // the folder above next): what is above it, as if it had been gone at the checks. Each
    // round climbs, so the count only bounds a tree made and deleted again without end.
    for (int round = 0; round < 64 && (out.error == ENOENT || out.error == ENOTDIR) &&
                        !platform::FolderListing::isFolder(panel.folder);
         ++round) {
        panel.targetFolder = panel.folder;
        chooseFolder(panel, QString(), out);
        out.error = listFolder(panel);
    }
    resort(panel);
    out.folder = panel.folder;
    return out;
}

void FolderReader::chooseFolder(PanelState& panel, const QString& path, Outcome& out) const {
    using platform::FolderListing;
    // A relative path lies in the folder the panel showed so far.
    const QString base =
        panel.folder.startsWith(QLatin1Char('/')) ? panel.folder : QStringLiteral("/");
    panel.targetFolder = FolderListing::resolve(panel.targetFolder, base);
    if (!panel.targetFolder.isEmpty()) {
        panel.folder = panel.targetFolder;
    } else if (!path.isEmpty()) {
        panel.folder = FolderListing::resolve(path, base);
        panel.targetFolder = panel.folder;
    }
    if (panel.folder.isEmpty()) {
        panel.folder = platform::Volumes::defaultDrive();
    }
    // Each fallback is looked at once: a second look at a folder that passed the first could
    // find it gone already and land far from it.
    if (!FolderListing::canOpen(panel.folder)) {
        // A folder deleted or moved away: the nearest folder above it on its drive. One that
        // is there but cannot be opened: its drive's root.
        const QString above =
            FolderListing::isFolder(panel.folder) ? QString() : nearestFolderAbove(panel.folder);
        panel.targetFolder = above.isEmpty() ? driveRootOr(panel.folder, out) : above;
    } else if (panel.targetFolder.isEmpty()) {
        panel.targetFolder = panel.folder;
    }
    panel.folder = withSlash(panel.targetFolder);
    panel.drive = volumes_.driveOf(panel.folder);
}

QString FolderReader::driveRootOr(const QString& folder, Outcome& out) const {
    using platform::FolderListing;
    QString root = volumes_.driveRoot(folder);
    if (FolderListing::isFolder(root)) {
        return root;
    }
    out.fellBackToDefault = true;
    const QString defaultRoot = volumes_.driveRoot(platform::Volumes::defaultDrive());
    return FolderListing::canOpen(defaultRoot) ? defaultRoot : platform::Volumes::defaultDrive();
}

int FolderReader::listFolder(PanelState& panel) const {
    panel.entries.clear();
    resetCounters(panel);
    const WildcardMask mask(panel.filter);
    const QString folder = panel.folder;
    ExtensionPool extensions;
    double sizeSum = 0;
    EntryList::Vector& list = panel.entries.edit();
    const int error = platform::FolderListing::list(
        folder,
        [&](const char* name) {
            // Ctrl+H hides the dot files; ".." stays, it is the way up.
            const bool hidden = name[0] == '.' && !(name[1] == '.' && name[2] == '\0');
            return (panel.showHidden || !hidden) && mask.matches(name);
        },
        [&](const platform::ListedItem& item) {
            // Filled in place: a 240-byte entry moved and destroyed per name shows in the profile.
            TFileEntry& e = list.emplace_back();
            e.RealName = platform::fileNameFromBytes(item.name);
            const bool parent = e.isParent();
            if (!parent) {
                e.extensionDot = extensionDotOf(e.RealName);
                if (e.extensionDot > 0) {
                    e.kit = extensions.get(QStringView(e.RealName).mid(e.extensionDot + 1));
                }
            }
            e.IsDir = item.isDir || parent;
            e.SymLink = item.isLink;
            e.IsFile = !e.IsDir && !e.SymLink;
            e.isRegular = item.isRegular;
            if (e.IsDir) {
                if (!parent) {
                    ++panel.folderCount;
                }
            } else {
                ++panel.fileCount;
            }
            e.exc = -1;
            e.size = double(item.size);
            sizeSum += e.size;
            e.date_tim = item.mtimeMs;
            e.attr = std::int32_t(item.attr);
            if (item.stored != platform::ListedItem::NotRead) {
                applyStored(e, item.stored);
            } else {
                e.storedAttrPending = !parent;
            }
            e.szint = -1;
            e.folder = folder;
            e.ImageIndex =
                e.IsDir ? platform::IconList::GenericFolder : platform::IconList::GenericFile;
            if (e.kit == QLatin1String("ttf") || e.kit == QLatin1String("fon") ||
                e.kit == QLatin1String("ttc")) {
                e.ImageIndex = platform::IconList::FontFile;
                e.updated = true;
            }
            if (e.kit == QLatin1String("exe")) {
                panel.hasExe = true;
            }
        },
        // No huge pages for the list: with the memory full of cached files, as it is after a
        // while, each one costs the first touch a compaction in the kernel (up to 45 ms of CPU on
        // 100,000 entries), more than the small pages' faults it saves.
        [&](std::size_t count) { list.reserve(count); }, storedWithListing(panel.drive));
    panel.sizeSumKB = sizeSum / 1024.0;
    return error;
}

bool FolderReader::readShellPlace(PanelState& panel, const QString& parsingName,
                                  std::vector<QString>& iconNames) const {
    const auto children = shell_.children(parsingName);
    if (!children) {
        return false;
    }
    panel.entries.clear();
    panel.shellMode = true;
    panel.rootView = false;
    resetCounters(panel);
    // "::computer/Trash" and "::trash" are one place: keep its own name.
    const QString place = shell_.canonicalPlace(parsingName);
    panel.shellPath = place.isEmpty() ? parsingName : place;
    panel.displayPath = QStringLiteral("//") +
                        shell_.displayName(platform::ShellNamespace::computer()) +
                        QLatin1Char('/') + shell_.displayName(parsingName);
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    double sizeSum = 0;
    for (const platform::ShellItem& item : *children) {
        if (panel.entries.size() >= 1001) {
            break;
        }
        TFileEntry e;
        e.IsDir = item.container;
        e.IsFile = !item.container;
        e.isDrive = true;
        e.date_tim = item.modified.isValid() ? item.modified.toMSecsSinceEpoch() : now;
        QString longName;
        if (!item.path.isEmpty() && volumes_.isDrive(item.path)) {
            // A drive is named by its mount point, as in the root view.
            e.RealName = item.path;
            longName = item.path;
        } else if (!item.path.isEmpty()) {
            e.RealName = item.displayName.section(QLatin1Char('/'), -1);
            longName = item.path;
        } else {
            e.RealName = item.displayName;
            longName = withSlash(parsingName) + item.displayName;
            e.ShellNameSpace = true;
        }
        e.setShellNames(item.displayName, longName, item.parsingName);
        setShellIcon(e, item.iconName, item.container, iconNames);
        if (!item.container) {
            fillNameParts(e);
            e.size = item.size;
            if (item.size > 0) {
                sizeSum += item.size;
            }
            ++panel.fileCount;
        }
        panel.entries.push_back(std::move(e));
    }
    TFileEntry parent;
    parent.IsDir = true;
    parent.RealName = QStringLiteral("..");
    parent.attr = -1;
    parent.isDrive = true;
    parent.ShellNameSpace = true;
    parent.setShellNames(panel.displayPath.section(QLatin1Char('/'), -1), parsingName, parsingName);
    parent.date_tim = now;
    panel.entries.push_back(std::move(parent));
    panel.sizeSumKB = sizeSum > 0 ? sizeSum / 1024.0 : 0;
    resort(panel);
    return true;
}

void FolderReader::readRootView(PanelState& panel, std::vector<QString>& iconNames) const {
    panel.entries.clear();
    panel.shellMode = true;
    panel.rootView = true;
    resetCounters(panel);
    panel.shellPath = platform::ShellNamespace::computer();
    panel.displayPath = QStringLiteral("//") + shell_.displayName(panel.shellPath);
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    for (const platform::ShellItem& item : shell_.rootItems()) {
        TFileEntry e;
        e.isDrive = true;
        e.IsDir = item.path.isEmpty(); // places without a path open like folders
        e.date_tim = now;
        e.setShellNames(item.displayName, item.path.isEmpty() ? item.parsingName : item.path,
                        item.parsingName);
        e.size = item.size < 0 ? 0 : item.size;
        e.szint = 0;
        e.RealName = item.path.isEmpty() ? item.displayName : item.parsingName;
        e.ShellNameSpace = !isFolderInTime(e.longName());
        setShellIcon(e, item.iconName, true, iconNames);
        panel.entries.push_back(std::move(e));
    }
    resort(panel);
}

void FolderReader::setShellIcon(TFileEntry& e, const QString& iconName, bool container,
                                std::vector<QString>& iconNames) {
    e.ImageIndex = container ? platform::IconList::GenericFolder : platform::IconList::GenericFile;
    QString name = iconName;
    if (name.isEmpty() && !container) {
        const QString type = platform::IconList::mimeTypeForFileName(e.RealName);
        if (!type.isEmpty()) {
            name = QStringLiteral("mime:") + type;
        }
    }
    if (!name.isEmpty()) {
        e.ImageIndex = pendingIcon(iconNames.size());
        iconNames.push_back(name);
    }
    e.updated = true;
}

void FolderReader::resolveIcons(EntryList& entries, const std::vector<QString>& iconNames,
                                platform::IconList& icons) {
    if (iconNames.empty()) {
        return;
    }
    for (TFileEntry& e : entries) {
        if (e.ImageIndex >= 0) {
            continue;
        }
        const QString& name = iconNames[std::size_t(-1 - e.ImageIndex)];
        e.ImageIndex = name.startsWith(QLatin1String("mime:")) ? icons.indexForMimeType(name.mid(5))
                                                               : icons.indexForIconName(name);
    }
}

void FolderReader::resort(PanelState& panel) {
    if (panel.sortColumn == 4) {
        platform::StoredAttributeReader reader;
        for (TFileEntry& e : panel.entries) {
            resolveStoredAttributes(e, reader);
        }
    }
    EntrySorter::sort(panel.entries.edit(), panel.sortColumn, panel.ascending,
                      panel.folderCount > 0);
}

void FolderReader::resolveStoredAttributes(TFileEntry& e, platform::StoredAttributeReader& reader) {
    if (!e.storedAttrPending) {
        return;
    }
    const bool inFolder =
        !e.folder.isEmpty() && (!e.shellNames || e.shellNames->longName.isEmpty());
    applyStored(e, inFolder ? reader.read(e.folder, e.RealName)
                            : platform::readStoredAttributes(e.longName()));
}

void FolderReader::applyStored(TFileEntry& e, std::int64_t stored) {
    e.storedAttrPending = false;
    if (stored < 0) {
        return;
    }
    constexpr std::int32_t storedMask =
        platform::AttrHidden | platform::AttrSystem | platform::AttrArchive;
    const bool dotName = e.RealName.startsWith(QLatin1Char('.'));
    e.attr = (e.attr & ~storedMask) | (std::int32_t(stored) & storedMask);
    if (dotName) {
        e.attr |= platform::AttrHidden;
    }
}

bool FolderReader::storedAfterListing(const QString& drive) const {
    const std::optional<platform::Volume> volume = volumes_.volume(drive);
    return !(volume && volume->network);
}

std::size_t FolderReader::storedWithListing(const QString& drive) const {
    return storedAfterListing(drive) ? storedWithListingUpTo_ : 0;
}
