#include "panels/nameindex.h"

#include <QHashFunctions>
#include <bit>

NameIndex::NameIndex(const std::vector<TFileEntry>& entries) {
    build(entries.data(), entries.size());
}

NameIndex::NameIndex(const EntryList& entries) {
    build(firstOf(entries), entries.size());
}

void NameIndex::build(const TFileEntry* first, std::size_t count) {
    data_ = first;
    size_ = count;
    if (count == 0) {
        return;
    }
    // At most half full, so a probe sequence stays short.
    const std::size_t slots = std::bit_ceil(count * 2);
    exact_.assign(slots, -1);
    folded_.assign(slots, -1);
    for (std::size_t i = 0; i < count; ++i) {
        const QString& name = first[i].RealName;
        insert(exact_, qHash(name), std::int32_t(i));
        insert(folded_, qHash(name.toCaseFolded()), std::int32_t(i));
    }
}

void NameIndex::insert(Table& table, std::size_t hash, std::int32_t row) {
    const std::size_t mask = table.size() - 1;
    std::size_t slot = hash & mask;
    while (table[slot] >= 0) {
        slot = (slot + 1) & mask;
    }
    table[slot] = row;
}

template <typename Same>
int NameIndex::lookup(const Table& table, std::size_t hash, bool foldersOnly, Same same) const {
    if (table.empty()) {
        return -1;
    }
    const std::size_t mask = table.size() - 1;
    for (std::size_t slot = hash & mask; table[slot] >= 0; slot = (slot + 1) & mask) {
        const TFileEntry& e = data_[table[slot]];
        if ((!foldersOnly || e.IsDir) && same(e.RealName)) {
            return table[slot];
        }
    }
    return -1;
}

bool NameIndex::covers(const EntryList& entries) const {
    return data_ == firstOf(entries) && size_ == entries.size();
}

bool NameIndex::covers(const std::vector<TFileEntry>& entries) const {
    return data_ == entries.data() && size_ == entries.size() && (size_ == 0 || data_);
}

void NameIndex::rebind(const EntryList& entries) {
    if (entries.size() == size_) {
        data_ = firstOf(entries);
    }
}

int NameIndex::find(const QString& name, bool foldersOnly) const {
    const int exact = lookup(exact_, qHash(name), foldersOnly,
                             [&name](const QString& candidate) { return candidate == name; });
    if (exact >= 0) {
        return exact;
    }
    const QString folded = name.toCaseFolded();
    return lookup(folded_, qHash(folded), foldersOnly, [&folded](const QString& candidate) {
        return candidate.toCaseFolded() == folded;
    });
}

int NameIndex::findExact(const QString& name) const {
    return lookup(exact_, qHash(name), false,
                  [&name](const QString& candidate) { return candidate == name; });
}
