#pragma once
// Every entry of one archive in a compact form: a fixed record per entry, all names in one
// block of bytes, and the children of each folder as a sorted run of numbers. A panel browsing
// an archive of 100,000 entries holds this besides the rows it shows, so it is kept to a few
// tens of bytes an entry.
//
// Paths are taken apart at "/" (and "\" in zip archives made on MS-DOS or Windows); empty and
// "." components are dropped. Folders that the archive implies without an entry of their own
// are made up. An entry whose path is absolute or climbs with ".." is kept under the root by
// its whole stored name, marked unsafe: it is shown, but never extracted.
#include "archivefs/archiveformat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace archivefs {

class ArchiveIndex {
public:
    static constexpr std::uint32_t Root = 0;
    static constexpr std::uint32_t NoOrdinal = 0xffffffffu;

    enum Flag : std::uint16_t {
        Folder = 0x1,
        Link = 0x2,      // a symbolic link; its target is linkTarget()
        Encrypted = 0x4, // its data needs the password
        Implicit = 0x8,  // a folder without an entry of its own
        Unsafe = 0x10,   // an absolute name or one with ".."
        HardLink = 0x20, // a hard link to an earlier entry (linkTarget() names it)
        Special = 0x40,  // a device, FIFO or socket: listed, never written
    };

    struct Node {
        std::uint64_t size = 0;
        std::int64_t mtimeMs = 0; // milliseconds since the epoch, UTC
        std::uint32_t parent = Root;
        std::uint32_t nameOffset = 0;
        std::uint32_t mode = 0; // permission bits
        // The entry's place in the archive's reading order: where an archive holds a path
        // twice, the last one counts, and extraction takes that one.
        std::uint32_t ordinal = NoOrdinal;
        std::uint16_t nameLength = 0;
        std::uint16_t flags = 0;

        bool isFolder() const { return flags & Folder; }
        bool isLink() const { return flags & Link; }
        bool is(Flag flag) const { return flags & flag; }
    };

    std::uint32_t count() const { return std::uint32_t(nodes_.size()); }
    const Node& node(std::uint32_t id) const { return nodes_[id]; }
    QByteArrayView name(std::uint32_t id) const {
        const Node& n = nodes_[id];
        return QByteArrayView(names_.constData() + n.nameOffset, n.nameLength);
    }
    // The children of a folder, in byte order of their names.
    std::span<const std::uint32_t> children(std::uint32_t id) const;
    std::optional<std::uint32_t> child(std::uint32_t folder, QByteArrayView name) const;
    // The node at a path below the root ("a/b/c"; "" is the root).
    std::optional<std::uint32_t> find(QByteArrayView path) const;
    // The path of a node below the root, "a/b/c".
    QByteArray path(std::uint32_t id) const;
    QByteArray linkTarget(std::uint32_t id) const;
    // Every node below folder (not folder itself), parents before their children.
    std::vector<std::uint32_t> subtree(std::uint32_t folder) const;

    // Where the builder files an entry stored under path: its path below the root ("a/b", ""
    // for the root itself), or its whole stored name when it is unsafe.
    struct Place {
        QByteArray path;
        bool unsafe = false;
    };
    static Place placeOf(QByteArrayView path, bool backslashes);

    ArchiveFormat format;
    bool anyEncrypted = false;
    // The names themselves are encrypted (a 7z archive made with -mhe): listing needed the
    // password.
    bool namesEncrypted = false;
    std::uint64_t totalSize = 0;
    // Bytes of the index itself, for the benchmarks.
    std::size_t memoryBytes() const;

private:
    friend class ArchiveIndexBuilder;

    std::vector<Node> nodes_;
    QByteArray names_;
    std::vector<std::uint32_t> childStart_; // per node, into children_; one more at the end
    std::vector<std::uint32_t> children_;
    std::unordered_map<std::uint32_t, QByteArray> links_;
};

// Builds an index entry by entry, in the archive's order.
class ArchiveIndexBuilder {
public:
    struct Entry {
        QByteArrayView path; // as stored
        std::uint64_t size = 0;
        std::int64_t mtimeMs = 0;
        std::uint32_t mode = 0644;
        bool folder = false;
        bool link = false;
        bool hardLink = false;
        bool special = false;
        bool encrypted = false;
        QByteArrayView linkTarget;
        std::uint32_t ordinal = ArchiveIndex::NoOrdinal;
    };

    // backslashes: "\" separates components too (zip archives made on MS-DOS or Windows).
    ArchiveIndexBuilder();
    void add(const Entry& entry, bool backslashes = false);
    ArchiveIndex finish(ArchiveFormat format);
    std::uint32_t entries() const { return entries_; }

private:
    struct Key {
        std::uint32_t parent;
        std::uint32_t offset;
        std::uint32_t length;
    };
    struct KeyHash {
        const QByteArray* names;
        std::size_t operator()(const Key& key) const;
    };
    struct KeyEqual {
        const QByteArray* names;
        bool operator()(const Key& a, const Key& b) const;
    };

    std::uint32_t childFolder(std::uint32_t parent, QByteArrayView name, std::uint32_t ordinal);
    std::uint32_t addNode(std::uint32_t parent, QByteArrayView name);
    void fill(std::uint32_t id, const Entry& entry, std::uint16_t extraFlags);

    ArchiveIndex index_;
    std::unordered_map<Key, std::uint32_t, KeyHash, KeyEqual> lookup_;
    // The folder the last entry went into, for archives that list a folder's entries together.
    QByteArray lastFolderPath_;
    std::uint32_t lastFolder_ = ArchiveIndex::Root;
    std::uint32_t entries_ = 0;
};

} // namespace archivefs
