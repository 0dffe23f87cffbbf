#pragma once
// The panels' sort order. Keys are built once per sort, so each comparison is cheap.
#include "panels/fileentry.h"

#include <string>
#include <vector>

class EntrySorter {
public:
    // Sorts by column (0 name, 1 extension, 2 size, 3 date, 4 attributes) with the panel's
    // direction flag, folders first when foldersFirst, and moves ".." to the front.
    static void sort(std::vector<TFileEntry>& entries, int column, bool flag, bool foldersFirst);
    // One comparison with the same rules: negative, 0 or positive.
    static int compare(const TFileEntry& a, const TFileEntry& b, int column, bool flag,
                       bool foldersFirst);
    static void moveParentToFront(std::vector<TFileEntry>& entries);
    // Case-insensitive key by the user's collation, comparable with std::string's <.
    static std::string collationKey(const QString& text);
    // Whether the column sorts smaller keys first under flag.
    static bool smallerFirst(int column, bool flag);
};
