#pragma once
#include <QByteArray>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>

namespace archive {

// Walks everything below a folder, depth first, each folder's names in byte order, hidden
// entries included. Links are followed: a link to a file counts as that file, a link to a
// folder is entered unless it leads back into a folder being walked; dangling links are left
// out. Only one folder is open at a time, so deep trees do not run out of descriptors.
class FolderWalker {
public:
    struct Item {
        QByteArray path;     // full path
        QByteArray relative; // path below the walked folder, "/"-separated
        bool isFolder = false;
        std::uint64_t size = 0;
        std::time_t modified = 0;
        std::uint32_t mode = 0;
        int error = 0; // a folder that could not be read: its errno
    };
    // Returns false from visit to stop the walk.
    using Visitor = std::function<bool(const Item& item)>;

    // False when the walk was stopped.
    static bool walk(const QByteArray& folder, const Visitor& visit);
    // The item at path, links followed; nullopt when it is neither a file nor a folder.
    // Takes the path as bytes, so names that are not UTF-8 are found too.
    static std::optional<Item> itemAt(const QByteArray& path);
};

} // namespace archive
