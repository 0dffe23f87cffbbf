#pragma once
// The rows of one listing by name: the exact name and the name without regard to case. Built
// once with the listing, so putting the cursor back on an entry after a read is one lookup,
// not a pass that formats every row. It holds row numbers only, no names: a panel of 100,000
// entries pays about 20 bytes per entry for it, and a panel that takes up another panel's
// equal listing keeps nothing of its own read alive.
#include "panels/entrylist.h"
#include "panels/fileentry.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

class NameIndex {
public:
    NameIndex() = default;
    explicit NameIndex(const std::vector<TFileEntry>& entries);
    explicit NameIndex(const EntryList& entries);

    // Built for this list as it is (the same storage and length).
    bool covers(const std::vector<TFileEntry>& entries) const;
    bool covers(const EntryList& entries) const;
    // Serves entries from now on: a listing with the same names in the same rows as the one
    // it was built for (another panel's equal listing).
    void rebind(const EntryList& entries);

    // The row of the entry called name: the exact name first, because Linux lets "Docs" and
    // "docs" stand side by side, then one that differs only in case. Folders only when
    // foldersOnly. The first such row; -1 when none.
    int find(const QString& name, bool foldersOnly = false) const;
    // The exact name only.
    int findExact(const QString& name) const;

private:
    // Open addressing with linear probing over row numbers, -1 for a free slot. Rows go in
    // in order, so the first row found along a name's probe sequence is its first row.
    using Table = std::vector<std::int32_t>;

    void build(const TFileEntry* first, std::size_t count);
    static void insert(Table& table, std::size_t hash, std::int32_t row);
    template <typename Same>
    int lookup(const Table& table, std::size_t hash, bool foldersOnly, Same same) const;
    static const TFileEntry* firstOf(const EntryList& entries) {
        return entries.empty() ? nullptr : &entries[0];
    }

    Table exact_;
    Table folded_;
    const TFileEntry* data_ = nullptr;
    std::size_t size_ = 0;
};
