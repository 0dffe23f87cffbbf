#pragma once
// The total size of the files below a folder (the Space key in a panel), summed as `du`
// sums: symbolic links are not followed, a file with several hard links counts once, and
// /proc, /sys and /dev are not entered. Hidden entries count.
#include "platform/path.h"

#include <QString>
#include <atomic>
#include <cstdint>

class FolderSize {
public:
    struct Result {
        std::uint64_t bytes = 0;
        bool stopped = false; // the stop flag ended the walk; bytes is the partial sum
        // Folders and entries that could not be read: the sum leaves them out.
        std::uint64_t unreadable = 0;
        platform::Path firstUnreadable;
        QString firstReason;               // the system's text for firstUnreadable
        bool systemFoldersLeftOut = false; // /proc, /sys or /dev were not entered
    };
    // Walks on the calling thread until done or until stop is set (from any thread).
    static Result sum(const platform::Path& folder, const std::atomic<bool>& stop);
    static Result sum(const QString& folder, const std::atomic<bool>& stop);
};
