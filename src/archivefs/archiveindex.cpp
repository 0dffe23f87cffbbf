/*
 * Turns the flat list of entries in an archive into a tree that is compact and quick to search.
 * The builder's add places one entry at a time, making the folders on its way and finding existing
 * nodes through a hash of parent and name. finish then sorts each folder's children by name into
 * one shared array, which children, child, find and subtree rely on; before it they find nothing.
 * Nodes refer to each other by number and to their names by offset into one block, so both arrays
 * may grow while building.
 */
#include "archivefs/archiveindex.h"

#include <QHashFunctions>
#include <algorithm>
#include <cstring>

namespace archivefs {

namespace {

bool isDotDot(QByteArrayView component) {
    return component.size() == 2 && component[0] == '.' && component[1] == '.';
}

// The components of a stored path; empty and "." ones dropped.
std::vector<QByteArrayView> componentsOf(QByteArrayView path, bool backslashes) {
    // The parts are views into path and live only as long as it does. The loop runs one step past
    // the end to close the last part: "./a//b/" gives "a" and "b".
    std::vector<QByteArrayView> parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/' && !(backslashes && path[i] == '\\')) {
            continue;
        }
        const QByteArrayView part = path.sliced(start, i - start);
        if (!part.isEmpty() && !(part.size() == 1 && part[0] == '.')) {
            parts.push_back(part);
        }
        start = i + 1;
    }
    return parts;
}

bool isUnsafe(QByteArrayView path, const std::vector<QByteArrayView>& parts, bool backslashes) {
    // Looks at the raw path, because componentsOf has already dropped the empty part in front of a
    // leading slash.
    if (path.startsWith('/') || (backslashes && path.startsWith('\\'))) {
        return true;
    }
    // "C:..." is absolute on the systems that write backslashes.
    if (backslashes && path.size() >= 2 && path[1] == ':') {
        return true;
    }
    // A ".." counts wherever it stands, even in "a/../b" which stays inside; a name like "a..b"
    // does not, as whole parts are compared.
    return std::any_of(parts.begin(), parts.end(), isDotDot) ||
           path.contains(QByteArrayView("\0", 1));
}

} // namespace

std::span<const std::uint32_t> ArchiveIndex::children(std::uint32_t id) const {
    // childStart_ has one element more than there are nodes, so the run of one node ends where the
    // next begins. It is empty until finish, and then every folder appears empty.
    if (id + 1 >= childStart_.size()) {
        return {};
    }
    return std::span<const std::uint32_t>(children_.data() + childStart_[id],
                                          childStart_[id + 1] - childStart_[id]);
}

std::optional<std::uint32_t> ArchiveIndex::child(std::uint32_t folder,
                                                 QByteArrayView wanted) const {
    const std::span<const std::uint32_t> run = children(folder);
    // Needs the order finish sorted by; a different comparison here or there would make names
    // unfindable.
    const auto it =
        std::lower_bound(run.begin(), run.end(), wanted,
                         [this](std::uint32_t id, QByteArrayView n) { return name(id) < n; });
    if (it != run.end() && name(*it) == wanted) {
        return *it;
    }
    return std::nullopt;
}

// An empty path, "." or "/" gives the root. Only "/" separates, as stored names have been split
// already.
std::optional<std::uint32_t> ArchiveIndex::find(QByteArrayView path) const {
    std::uint32_t at = Root;
    for (const QByteArrayView part : componentsOf(path, false)) {
        const std::optional<std::uint32_t> next = child(at, part);
        if (!next) {
            return std::nullopt;
        }
        at = *next;
    }
    return at;
}

QByteArray ArchiveIndex::path(std::uint32_t id) const {
    std::vector<std::uint32_t> chain;
    // Climbs from the node to the root, so the names come out last first and are joined in
    // reverse. The root itself gives an empty path.
    for (std::uint32_t at = id; at != Root; at = nodes_[at].parent) {
        chain.push_back(at);
    }
    QByteArray out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.isEmpty()) {
            out += '/';
        }
        out += name(*it);
    }
    return out;
}

QByteArray ArchiveIndex::linkTarget(std::uint32_t id) const {
    const auto it = links_.find(id);
    return it == links_.end() ? QByteArray() : it->second;
}

std::vector<std::uint32_t> ArchiveIndex::subtree(std::uint32_t folder) const {
    std::vector<std::uint32_t> out;
    // A list of folders still to visit instead of recursion, so a very deep archive cannot exhaust
    // the call stack. The folder itself is not part of the result.
    std::vector<std::uint32_t> pending{folder};
    while (!pending.empty()) {
        const std::uint32_t at = pending.back();
        pending.pop_back();
        for (const std::uint32_t c : children(at)) {
            out.push_back(c);
            if (nodes_[c].isFolder()) {
                pending.push_back(c);
            }
        }
    }
    // Parents before children: a node's depth decides, the archive order within a depth.
    std::vector<std::uint32_t> depth(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Counts the steps up to the starting folder: a direct child gets 0, its children 1.
        for (std::uint32_t at = out[i]; at != folder && at != Root; at = nodes_[at].parent) {
            ++depth[i];
        }
    }
    std::vector<std::size_t> order(out.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Positions are sorted rather than ids, because depth runs parallel to out. Being stable, the
    // sort keeps the order of the walk among equals, so siblings stay together by name.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });
    std::vector<std::uint32_t> sorted;
    sorted.reserve(out.size());
    for (const std::size_t i : order) {
        sorted.push_back(out[i]);
    }
    return sorted;
}

// Follows the same splitting and the same unsafe rule as add, so it tells where an entry lands
// without an index. With backslashes, "a\.\b.txt" becomes "a/b.txt"; an unsafe path comes back
// unchanged and marked.
ArchiveIndex::Place ArchiveIndex::placeOf(QByteArrayView path, bool backslashes) {
    const std::vector<QByteArrayView> parts = componentsOf(path, backslashes);
    if (isUnsafe(path, parts, backslashes)) {
        return {path.toByteArray(), true};
    }
    Place place;
    for (const QByteArrayView part : parts) {
        if (!place.path.isEmpty()) {
            place.path += '/';
        }
        place.path += part;
    }
    return place;
}

// An estimate that counts reserved capacity, not just what is in use.
std::size_t ArchiveIndex::memoryBytes() const {
    std::size_t links = 0;
    for (const auto& [id, target] : links_) {
        links += sizeof(id) + sizeof(target) + std::size_t(target.capacity()) + 32;
    }
    return nodes_.capacity() * sizeof(Node) + std::size_t(names_.capacity()) +
           childStart_.capacity() * sizeof(std::uint32_t) +
           children_.capacity() * sizeof(std::uint32_t) + links;
}

// ---- Building ----

std::size_t ArchiveIndexBuilder::KeyHash::operator()(const Key& key) const {
    // Hashes the bytes of the name, not its offset, so a name just appended finds an equal one
    // stored earlier. The parent is the seed, which spreads equal names in different folders.
    return qHash(QByteArrayView(names->constData() + key.offset, key.length), key.parent);
}

bool ArchiveIndexBuilder::KeyEqual::operator()(const Key& a, const Key& b) const {
    return a.parent == b.parent && a.length == b.length &&
           std::memcmp(names->constData() + a.offset, names->constData() + b.offset, a.length) == 0;
}

ArchiveIndexBuilder::ArchiveIndexBuilder()
    : lookup_(64, KeyHash{&index_.names_}, KeyEqual{&index_.names_}) {
    ArchiveIndex::Node root;
    root.flags = ArchiveIndex::Folder | ArchiveIndex::Implicit;
    root.mode = 0755;
    // The root must be the first node: finish starts at 1 to leave it out. It is not in lookup_,
    // so no entry can resolve to it.
    index_.nodes_.push_back(root);
}

std::uint32_t ArchiveIndexBuilder::addNode(std::uint32_t parent, QByteArrayView name) {
    ArchiveIndex::Node node;
    node.parent = parent;
    node.nameOffset = std::uint32_t(index_.names_.size());
    // The length is stored in 16 bits, so a longer name is cut. childFolder and add cut the same
    // way before looking up, otherwise they would miss the node and add it twice.
    node.nameLength = std::uint16_t(std::min<qsizetype>(name.size(), 0xffff));
    index_.names_.append(name.first(node.nameLength));
    const std::uint32_t id = std::uint32_t(index_.nodes_.size());
    index_.nodes_.push_back(node);
    // The bytes must already be in names_ here, as the key is hashed through them.
    lookup_.emplace(Key{parent, node.nameOffset, node.nameLength}, id);
    return id;
}

std::uint32_t ArchiveIndexBuilder::childFolder(std::uint32_t parent, QByteArrayView name,
                                               std::uint32_t ordinal) {
    // Looked up with the name appended for a moment: the key points into the block of names.
    const std::uint32_t offset = std::uint32_t(index_.names_.size());
    const std::uint32_t length = std::uint32_t(std::min<qsizetype>(name.size(), 0xffff));
    index_.names_.append(name.first(length));
    const auto found = lookup_.find(Key{parent, offset, length});
    // Undone whether or not the name was found; addNode appends it again for a new node.
    index_.names_.truncate(offset);
    if (found != lookup_.end()) {
        ArchiveIndex::Node& node = index_.nodes_[found->second];
        if (!node.isFolder()) {
            // A file whose name is also a folder's: the folder wins, its entries need it.
            node.flags = ArchiveIndex::Folder | ArchiveIndex::Implicit;
            node.size = 0;
        }
        return found->second;
    }
    const std::uint32_t id = addNode(parent, name);
    ArchiveIndex::Node& node = index_.nodes_[id];
    node.flags = ArchiveIndex::Folder | ArchiveIndex::Implicit;
    node.mode = 0755;
    // A folder made on the way carries the ordinal of the entry that first needed it, until an
    // entry of its own arrives.
    node.ordinal = ordinal;
    return id;
}

void ArchiveIndexBuilder::fill(std::uint32_t id, const Entry& entry, std::uint16_t extraFlags) {
    ArchiveIndex::Node& node = index_.nodes_[id];
    if (node.isFolder() && !entry.folder) {
        // A file entry under a folder's name: the folder stays, its entries need it.
        return;
    }
    std::uint16_t flags = extraFlags;
    if (entry.folder) {
        flags |= ArchiveIndex::Folder;
    } else if (entry.link) {
        flags |= ArchiveIndex::Link;
    } else if (entry.hardLink) {
        flags |= ArchiveIndex::HardLink;
    } else if (entry.special) {
        flags |= ArchiveIndex::Special;
    }
    if (entry.encrypted) {
        flags |= ArchiveIndex::Encrypted;
        index_.anyEncrypted = true;
    }
    // Replaces the earlier flags, so a folder stops being Implicit once its own entry comes. With
    // two entries of one name, the later one wins.
    node.flags = flags;
    // Folders count as 0, so totalSize adds up the files alone.
    node.size = entry.folder ? 0 : entry.size;
    node.mtimeMs = entry.mtimeMs;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type: 0100644
    // becomes 0644.
    node.mode = entry.mode & 07777;
    node.ordinal = entry.ordinal;
    if ((entry.link || entry.hardLink) && !entry.linkTarget.isEmpty()) {
        index_.links_[id] = entry.linkTarget.toByteArray();
    } else {
        // A later entry of the same name may no longer be a link; the old target must not stay
        // behind.
        index_.links_.erase(id);
    }
}

void ArchiveIndexBuilder::add(const Entry& entry, bool backslashes) {
    // Counts entries read, including unsafe ones and those for the root, so it can differ from the
    // number of nodes.
    ++entries_;
    const std::vector<QByteArrayView> parts = componentsOf(entry.path, backslashes);
    if (isUnsafe(entry.path, parts, backslashes)) {
        // Kept under its whole name, never as a folder: it must not take a place in the tree.
        Entry leaf = entry;
        leaf.folder = false;
        // Added without a lookup, so each unsafe entry gets a node of its own directly under the
        // root, even when names repeat.
        fill(addNode(ArchiveIndex::Root, entry.path), leaf, ArchiveIndex::Unsafe);
        return;
    }
    if (parts.empty()) {
        return; // "./" and the like: the root itself
    }
    // The folder of the entry: the last entry's, when it is the same.
    const QByteArrayView last = parts.back();
    // The parts are views into one buffer, so the distance between them is the length of the
    // parent's text. For "./a/b/c.txt" that is "a/b", 3 bytes.
    const qsizetype parentLength =
        parts.size() == 1 ? 0
                          : (parts[parts.size() - 2].data() + parts[parts.size() - 2].size()) -
                                parts.front().data();
    const QByteArrayView parentPath =
        parts.size() == 1 ? QByteArrayView() : QByteArrayView(parts.front().data(), parentLength);
    std::uint32_t parent = ArchiveIndex::Root;
    // Saves the walk from the root for files that follow each other in one folder. A folder never
    // turns back into a file, so the remembered id stays right; a parent spelled differently, like
    // "a//b", only takes the longer way to the same node.
    if (parts.size() > 1 && !lastFolderPath_.isEmpty() && parentPath == lastFolderPath_ &&
        !backslashes) {
        parent = lastFolder_;
    } else {
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            parent = childFolder(parent, parts[i], entry.ordinal);
        }
        lastFolderPath_ = parentPath.toByteArray();
        lastFolder_ = parent;
    }
    std::uint32_t id = 0;
    const std::uint32_t offset = std::uint32_t(index_.names_.size());
    const std::uint32_t length = std::uint32_t(std::min<qsizetype>(last.size(), 0xffff));
    index_.names_.append(last.first(length));
    const auto found = lookup_.find(Key{parent, offset, length});
    index_.names_.truncate(offset);
    if (found != lookup_.end()) {
        id = found->second;
    } else {
        id = addNode(parent, last);
    }
    fill(id, entry, 0);
}

ArchiveIndex ArchiveIndexBuilder::finish(ArchiveFormat format) {
    ArchiveIndex& index = index_;
    index.format = format;
    const std::size_t n = index.nodes_.size();
    // A counting sort by parent. Each child is counted one slot after its parent's, so that the
    // running sums turn the counts into start positions. With nodes 1 and 3 in the root and 2 in
    // node 1, childStart_ becomes 0, 2, 3, 3, 3 and children_ becomes 1, 3, 2.
    index.childStart_.assign(n + 1, 0);
    for (std::size_t i = 1; i < n; ++i) {
        ++index.childStart_[index.nodes_[i].parent + 1];
    }
    for (std::size_t i = 1; i <= n; ++i) {
        index.childStart_[i] += index.childStart_[i - 1];
    }
    index.children_.assign(n > 0 ? n - 1 : 0, 0);
    // The next free place of each folder; a copy, because childStart_ has to keep the starts.
    std::vector<std::uint32_t> next(index.childStart_.begin(), index.childStart_.end() - 1);
    for (std::size_t i = 1; i < n; ++i) {
        index.children_[next[index.nodes_[i].parent]++] = std::uint32_t(i);
    }
    for (std::size_t p = 0; p < n; ++p) {
        auto begin = index.children_.begin() + index.childStart_[p];
        auto end = index.children_.begin() + index.childStart_[p + 1];
        // Orders by the bytes of the name, not by language rules, to match the search in child.
        std::sort(begin, end, [&index](std::uint32_t a, std::uint32_t b) {
            return index.name(a) < index.name(b);
        });
    }
    index.totalSize = 0;
    for (const ArchiveIndex::Node& node : index.nodes_) {
        index.totalSize += node.size;
    }
    // The keys read names_, which is about to move out with the index.
    lookup_.clear();
    lookup_.rehash(0);
    index.nodes_.shrink_to_fit();
    index.names_.squeeze();
    // Leaves the builder without its root node, so it cannot take further entries.
    ArchiveIndex out = std::move(index_);
    return out;
}

} // namespace archivefs
