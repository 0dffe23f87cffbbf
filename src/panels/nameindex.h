#pragma once
// The rows of one listing by name: the exact name and the name without regard to case, each
// with its first row and its first folder row. Built once with the listing, so putting the
// cursor back on an entry after a read is one lookup, not a pass that formats every row.
#include "panels/entrylist.h"
#include "panels/fileentry.h"

#include <QHash>
#include <QString>
#include <cstddef>
#include <vector>

class NameIndex {
public:
    NameIndex() = default;
    explicit NameIndex(const std::vector<TFileEntry>& entries);
    explicit NameIndex(const EntryList& entries);

    // Built for this list as it is (the same storage and length).
    bool covers(const std::vector<TFileEntry>& entries) const;
    bool covers(const EntryList& entries) const;

    // The row of the entry called name: the exact name first, because Linux lets "Docs" and
    // "docs" stand side by side, then one that differs only in case. Folders only when
    // foldersOnly. -1 when none.
    int find(const QString& name, bool foldersOnly = false) const;
    // The exact name only.
    int findExact(const QString& name) const;

private:
    void build(const TFileEntry* first, std::size_t count);
    static const TFileEntry* firstOf(const EntryList& entries) {
        return entries.empty() ? nullptr : &entries[0];
    }

    struct Rows {
        int any = -1;
        int folder = -1;
    };
    static void note(QHash<QString, Rows>& map, const QString& key, int row, bool folder);
    static int pick(const QHash<QString, Rows>& map, const QString& key, bool foldersOnly);

    QHash<QString, Rows> exact_;
    QHash<QString, Rows> folded_;
    const TFileEntry* data_ = nullptr;
    std::size_t size_ = 0;
};
