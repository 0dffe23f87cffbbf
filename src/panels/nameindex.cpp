#include "panels/nameindex.h"

NameIndex::NameIndex(const std::vector<TFileEntry>& entries) {
    build(entries.data(), entries.size());
}

NameIndex::NameIndex(const EntryList& entries) {
    build(firstOf(entries), entries.size());
}

void NameIndex::build(const TFileEntry* first, std::size_t count) {
    data_ = first;
    size_ = count;
    exact_.reserve(qsizetype(count));
    folded_.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i) {
        const TFileEntry& e = first[i];
        note(exact_, e.RealName, int(i), e.IsDir);
        note(folded_, e.RealName.toCaseFolded(), int(i), e.IsDir);
    }
}

bool NameIndex::covers(const EntryList& entries) const {
    return data_ == firstOf(entries) && size_ == entries.size();
}

void NameIndex::note(QHash<QString, Rows>& map, const QString& key, int row, bool folder) {
    Rows& rows = map[key];
    if (rows.any < 0) {
        rows.any = row;
    }
    if (folder && rows.folder < 0) {
        rows.folder = row;
    }
}

int NameIndex::pick(const QHash<QString, Rows>& map, const QString& key, bool foldersOnly) {
    const auto it = map.constFind(key);
    if (it == map.constEnd()) {
        return -1;
    }
    return foldersOnly ? it->folder : it->any;
}

bool NameIndex::covers(const std::vector<TFileEntry>& entries) const {
    return data_ == entries.data() && size_ == entries.size() && (size_ == 0 || data_);
}

int NameIndex::find(const QString& name, bool foldersOnly) const {
    const int exact = pick(exact_, name, foldersOnly);
    return exact >= 0 ? exact : pick(folded_, name.toCaseFolded(), foldersOnly);
}

int NameIndex::findExact(const QString& name) const {
    return pick(exact_, name, false);
}
