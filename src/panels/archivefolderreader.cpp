#include "panels/archivefolderreader.h"

#include "panels/folderreader.h"
#include "panels/wildcardmask.h"

#include "archivefs/archivelocation.h"
#include "archivefs/entrycopy.h"

#include "platform/attributes.h"
#include "platform/iconlist.h"
#include "platform/path.h"
#include "platform/textdecoding.h"
#include "platform/volumes.h"

namespace {

void resetCounters(PanelState& panel) {
    panel.folderCount = 0;
    panel.fileCount = 0;
    panel.sizeSumKB = 0;
    panel.hasExe = false;
}

// Most entries share a handful of extensions: one string for each, as FolderReader does.
class Extensions {
public:
    QString get(QStringView extension) {
        for (const QString& known : known_) {
            if (QStringView(known).compare(extension, Qt::CaseInsensitive) == 0) {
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

std::int32_t attributesOf(const archivefs::ArchiveIndex::Node& n, bool dotName) {
    using Index = archivefs::ArchiveIndex;
    std::int32_t attr = 0;
    if (n.isFolder()) {
        attr |= platform::AttrDirectory;
    } else {
        attr |= platform::AttrArchive;
    }
    if (n.isLink()) {
        attr |= platform::AttrReparsePoint;
    }
    if ((n.mode & 0200) == 0 && !n.isLink()) {
        attr |= platform::AttrReadOnly;
    }
    if (dotName) {
        attr |= platform::AttrHidden;
    }
    if (n.is(Index::Encrypted)) {
        attr |= platform::AttrEncrypted;
    }
    return attr;
}

} // namespace

ArchiveFolderReader::Outcome ArchiveFolderReader::read(PanelState& panel, const QString& path,
                                                       const platform::Volumes& volumes,
                                                       bool openFiles,
                                                       const std::atomic<bool>* stop) {
    Outcome out;
    const std::optional<archivefs::Location> location =
        archivefs::ArchiveLocation::locate(path, stop);
    if (!location) {
        return out;
    }
    out.handled = true;
    out.passwordFor = location->passwordFor;
    if (!location->error.isEmpty() || location->needsPassword) {
        out.reason = location->needsPassword ? QString() : location->error;
        out.needsPassword = location->needsPassword;
        out.wrongPassword = location->wrongPassword;
        if (openFiles) {
            out.refused = true;
            return out;
        }
        if (!location->archive) {
            // A stored or typed path whose archive cannot be read: the folder holding it.
            const std::optional<std::pair<QString, QByteArray>> where =
                archivefs::ArchiveLocation::split(path);
            out.fallback =
                where ? platform::Path::fromString(where->first).parent().withTrailingSlash()
                      : QStringLiteral("/");
            out.needsPassword = false;
            return out;
        }
        // The failure lies inside (an archive in the archive): the folder above it is listed.
        out.needsPassword = false;
        list(panel, *location, volumes);
        return out;
    }
    if (location->file) {
        if (openFiles) {
            archivefs::EntryCopy copy =
                archivefs::EntryCopy::make(*location->archive, location->node, {}, stop);
            out.refused = true;
            if (!copy.ok()) {
                out.needsPassword = copy.needsPassword;
                out.wrongPassword = copy.wrongPassword;
                out.passwordFor = location->archive->shownPath;
                out.reason = copy.needsPassword ? QString() : copy.error;
                return out;
            }
            out.openCopy = copy.path;
            out.copyHolder = copy.folder;
            return out;
        }
        archivefs::Location holder = *location;
        holder.node = location->archive->index->node(location->node).parent;
        holder.file = false;
        list(panel, holder, volumes);
        return out;
    }
    list(panel, *location, volumes);
    return out;
}

void ArchiveFolderReader::list(PanelState& panel, const archivefs::Location& location,
                               const platform::Volumes& volumes) {
    using Index = archivefs::ArchiveIndex;
    const Index& index = *location.archive->index;
    std::uint32_t node = location.node;
    if (!index.node(node).isFolder()) {
        node = index.node(node).parent;
    }
    panel.entries.clear();
    panel.shellMode = false;
    panel.rootView = false;
    resetCounters(panel);
    panel.archive = location.archive;
    panel.archiveNode = node;
    panel.folder = location.archive->shownPathOf(node) + QLatin1Char('/');
    panel.targetFolder = panel.folder;
    panel.drive = volumes.driveOf(location.archive->outermost().file);

    const WildcardMask mask(panel.filter);
    const QString folder = panel.folder;
    const std::span<const std::uint32_t> children = index.children(node);
    EntryList::Vector& list = panel.entries.edit();
    list.reserve(children.size() + 1);
    TFileEntry& parent = list.emplace_back();
    parent.RealName = QStringLiteral("..");
    parent.IsDir = true;
    parent.folder = folder;
    parent.attr = platform::AttrDirectory;
    parent.exc = -1;
    parent.szint = -1;
    parent.ImageIndex = platform::IconList::GenericFolder;
    parent.date_tim = index.node(node).mtimeMs;
    double sizeSum = 0;
    Extensions extensions;
    for (const std::uint32_t child : children) {
        const Index::Node& n = index.node(child);
        const QByteArray name = index.name(child).toByteArray();
        const bool hidden = name.startsWith('.');
        if ((!panel.showHidden && hidden) || !mask.matches(name.constData())) {
            continue;
        }
        TFileEntry& e = list.emplace_back();
        e.RealName = platform::fileNameFromBytes(name);
        if (!n.is(Index::Unsafe)) {
            const int dot = int(e.RealName.lastIndexOf(QLatin1Char('.')));
            if (dot > 0 && dot < e.RealName.size() - 1) {
                e.extensionDot = std::int16_t(std::min(dot, 0x7fff));
                e.kit = extensions.get(QStringView(e.RealName).mid(dot + 1));
            }
        }
        e.IsDir = n.isFolder();
        e.SymLink = n.isLink();
        e.IsFile = !e.IsDir && !e.SymLink;
        e.isRegular = e.IsFile && !n.is(Index::Special);
        e.size = double(n.size);
        sizeSum += e.size;
        e.date_tim = n.mtimeMs;
        e.attr = attributesOf(n, hidden);
        e.exc = -1;
        e.szint = -1;
        e.folder = folder;
        e.ImageIndex =
            e.IsDir ? platform::IconList::GenericFolder : platform::IconList::GenericFile;
        if (e.IsDir) {
            ++panel.folderCount;
        } else {
            ++panel.fileCount;
        }
        if (e.kit == QLatin1String("exe")) {
            panel.hasExe = true;
        }
    }
    panel.sizeSumKB = sizeSum / 1024.0;
    FolderReader::resort(panel);
}
