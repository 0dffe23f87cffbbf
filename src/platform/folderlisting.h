#pragma once
// Folder enumeration for the panels and the walks: readdir plus one fstatat per item.
#include <QString>
#include <cstdint>
#include <functional>

namespace platform {

struct ListedItem {
    const char* name = nullptr; // raw bytes as on disk
    std::uint32_t attr = 0;     // attribute bits from the stat alone (no stored bits)
    std::int64_t size = 0;
    std::int64_t mtimeMs = -1; // milliseconds since the epoch, UTC
    bool isDir = false;        // a folder, or a link to one
    bool isLink = false;
    bool isRegular = false;
    // Identity of the item, or of the folder a link points to (loop detection in walks).
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The stored attribute bits (readStoredAttributes), when the listing was asked for them.
    static constexpr std::int64_t NotRead = -2;
    std::int64_t stored = NotRead;
};

class FolderListing {
public:
    // Calls sink for every item except "." (".." is listed except at "/"), whose name
    // accept() takes. Returns 0, or the errno of opening or reading the folder (then nothing
    // reached sink).
    // reserve, when given, learns the number of names before the first sink call. In a folder
    // of at most storedUpTo names each item also gets its stored attribute bits (".." not):
    // one more system call per item, made with the stat calls.
    static int list(const QString& folder, const std::function<bool(const char*)>& accept,
                    const std::function<void(const ListedItem&)>& sink,
                    const std::function<void(std::size_t)>& reserve = {},
                    std::size_t storedUpTo = 0);

    // open(O_RDONLY|O_DIRECTORY) succeeds.
    static bool canOpen(const QString& folder);
    // opendir succeeds and yields at least one entry.
    static bool canEnumerate(const QString& folder);
    static bool isFolder(const QString& path);
    // Whether anything (file, folder, dangling link) exists at path.
    static bool exists(const QString& path);
    // realpath(); empty with errorOut set when it fails.
    static QString finalPath(const QString& path, int* errorOut = nullptr);

    // The program's current folder: the folder a panel read or the configuration made current
    // last. It is only recorded; the process itself never moves into a listed folder, because on
    // Linux a process's working folder keeps its volume busy and unmounting it would fail.
    // Programs started without a folder of their own get it. Main thread only.
    static void setCurrentFolder(const QString& folder);
    // Before anything was recorded: the folder the program was started in.
    static QString currentFolder();
    // Records the folder the program was started in as the current folder and moves the
    // process to "/", so that it does not keep the start folder's volume busy either.
    static void leaveStartFolder();
    // A path typed by the user: "~" is the home folder, a relative path lies in base.
    // Absolute results are returned unchanged apart from "~".
    static QString resolve(const QString& path, const QString& base);
};

} // namespace platform
