/*
 * Follows a path across the border between the disk and archives. split() uses stat() to find the
 * archive file and returns the rest of the path as bytes; locate() opens that archive through
 * ArchiveCache and walks the rest from the root down, following links with resolveLink() and
 * stepping into archives held in the archive. The Location is the state of this walk: its archive
 * and node change together, because a node number has a meaning only in its own index.
 */
#include "archivefs/archivelocation.h"

#include "archivefs/archiveformat.h"

#include "platform/path.h"
#include "platform/textdecoding.h"

#include <QList>
#include <cerrno>
#include <sys/stat.h>

namespace archivefs {

namespace {

// "a//./b/" gives a and b. ".." is kept, as resolveLink() has to climb on it.
std::vector<QByteArray> partsOf(const QByteArray& path) {
    std::vector<QByteArray> parts;
    for (const QByteArray& p : path.split('/')) {
        if (!p.isEmpty() && p != ".") {
            parts.push_back(p);
        }
    }
    return parts;
}

// Goes by the name alone: the entry is still packed, so there is no content to look at.
bool looksLikeArchive(QByteArrayView name) {
    return isArchiveMimeType(mimeTypeOfName(platform::fileNameFromBytes(name.toByteArray())));
}

} // namespace

QString Location::folderPath() const {
    if (!archive) {
        return QString();
    }
    return archive->shownPathOf(node) + QLatin1Char('/');
}

std::optional<std::pair<QString, QByteArray>> ArchiveLocation::split(const QString& path) {
    const platform::Path full = platform::Path::fromString(path);
    if (full.isEmpty() || !full.isAbsolute()) {
        return std::nullopt;
    }
    struct stat st {};
    // stat() follows links, so a link on disk to an archive counts as the archive.
    if (::stat(full.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) && isArchiveFile(full.toString())) {
            return std::make_pair(full.toString(), QByteArray());
        }
        return std::nullopt;
    }
    // ENOTDIR says that something before the last component is no folder, as in "/x/a.zip/in".
    // With ENOENT no file stands in the way, so no archive can be meant.
    if (errno != ENOTDIR) {
        return std::nullopt;
    }
    // A component on the way is a file: the nearest one above that exists must be it.
    for (platform::Path up = full.parent(); !up.isEmpty(); up = up.parent()) {
        if (::stat(up.c_str(), &st) != 0) {
            // Still below the file. For "/x/a.zip/in/b", "/x/a.zip/in" fails like this, then
            // "/x/a.zip" is found and "in/b" is the rest.
            if (errno == ENOTDIR) {
                continue;
            }
            return std::nullopt;
        }
        if (!S_ISREG(st.st_mode) || !isArchiveFile(up.toString())) {
            return std::nullopt;
        }
        return std::make_pair(up.toString(), full.relativeTo(up).bytes());
    }
    return std::nullopt;
}

std::optional<std::uint32_t> ArchiveLocation::resolveLink(const ArchiveIndex& index,
                                                          std::uint32_t link) {
    std::uint32_t at = link;
    // Links that point at each other in a circle end here after 16 hops, with no result.
    for (int hops = 0; hops < 16; ++hops) {
        const QByteArray target = index.linkTarget(at);
        if (target.isEmpty() || target.startsWith('/')) {
            return std::nullopt;
        }
        // Relative to the link's folder, and never above the archive's root.
        std::vector<std::uint32_t> stack;
        // The root is left out, so an empty stack stands for it. For a link in a/b with the target
        // "../c" the stack is [a, b]; ".." leaves [a], and c is looked up in a.
        for (std::uint32_t p = index.node(at).parent; p != ArchiveIndex::Root;
             p = index.node(p).parent) {
            stack.insert(stack.begin(), p);
        }
        for (const QByteArray& part : partsOf(target)) {
            if (part == "..") {
                if (stack.empty()) {
                    return std::nullopt;
                }
                stack.pop_back();
                continue;
            }
            const std::uint32_t folder = stack.empty() ? ArchiveIndex::Root : stack.back();
            const std::optional<std::uint32_t> next = index.child(folder, part);
            if (!next) {
                return std::nullopt;
            }
            stack.push_back(*next);
        }
        const std::uint32_t reached = stack.empty() ? ArchiveIndex::Root : stack.back();
        if (!index.node(reached).isLink()) {
            return reached;
        }
        // Another link: its target counts from its own folder, so the next round builds the stack
        // anew.
        at = reached;
    }
    return std::nullopt;
}

std::optional<Location> ArchiveLocation::locate(const QString& path,
                                                const std::atomic<bool>* stop) {
    const std::optional<std::pair<QString, QByteArray>> where = split(path);
    if (!where) {
        return std::nullopt;
    }
    Location out;
    Opened opened = ArchiveCache::open(where->first, stop);
    out.passwordFor = opened.passwordFor;
    if (!opened.archive) {
        out.error = opened.error;
        out.needsPassword = opened.needsPassword;
        out.wrongPassword = opened.wrongPassword;
        return out;
    }
    out.archive = opened.archive;
    const std::vector<QByteArray> parts = partsOf(where->second);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        // Taken anew in each round, as out.archive may have become a nested archive in the last
        // one.
        const ArchiveIndex& index = *out.archive->index;
        std::optional<std::uint32_t> child = index.child(out.node, parts[i]);
        if (!child) {
            // node is still the last folder reached, which is what the caller can show instead.
            out.fellBack = true;
            return out;
        }
        if (index.node(*child).isLink()) {
            const std::optional<std::uint32_t> reached = resolveLink(index, *child);
            if (!reached) {
                // A link that leads nowhere is itself the file when the path ends at it; with more
                // components to come there is nothing to descend into.
                if (last) {
                    out.node = *child;
                    out.file = true;
                } else {
                    out.fellBack = true;
                }
                return out;
            }
            // From here on the walk is in the link's target, and so is the node that folderPath()
            // shows.
            child = reached;
        }
        const ArchiveIndex::Node& n = index.node(*child);
        if (n.isFolder()) {
            out.node = *child;
            continue;
        }
        // An archive is entered even as the last component, so "/x/a.zip/b.tar" ends at the root
        // of b.tar, not at a file in a.zip. Unsafe entries are treated as plain files.
        if (!n.is(ArchiveIndex::Unsafe) && looksLikeArchive(index.name(*child))) {
            Opened nested = ArchiveCache::openNested(out.archive, *child, stop);
            if (nested.archive) {
                out.archive = nested.archive;
                out.node = ArchiveIndex::Root;
                continue;
            }
            // archive and node stay with the outer archive and the folder reached there, while
            // passwordFor now names what failed to open.
            out.error = nested.error;
            out.needsPassword = nested.needsPassword;
            out.wrongPassword = nested.wrongPassword;
            out.passwordFor = nested.passwordFor;
            return out;
        }
        if (last) {
            out.node = *child;
            out.file = true;
        } else {
            out.fellBack = true;
        }
        return out;
    }
    return out;
}

} // namespace archivefs
