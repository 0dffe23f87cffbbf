#include "panels/nameindex.h"

#include <bit>
#include <cstring>

namespace {

// The hashes only spread the rows of one listing over its table, so they need no seed against
// chosen collisions the way Qt's hash has one: a multiply per four UTF-16 units instead of
// SipHash (a third of building the index of 100,000 names).
constexpr std::uint64_t Multiplier = 0x9e3779b97f4a7c15ULL;

std::uint64_t mix(std::uint64_t h, std::uint64_t chunk) {
    const unsigned __int128 product = static_cast<unsigned __int128>(h ^ chunk) * Multiplier;
    return std::uint64_t(product) ^ std::uint64_t(product >> 64);
}

// Four UTF-16 units from text at i, the missing ones zero.
std::uint64_t chunkAt(const char16_t* text, qsizetype size, qsizetype i) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, text + i, sizeof(char16_t) * std::size_t(std::min<qsizetype>(4, size - i)));
    return chunk;
}

std::size_t finish(std::uint64_t h, qsizetype size) {
    return std::size_t(mix(h, std::uint64_t(size)));
}

std::size_t hashOf(QStringView text) {
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    std::uint64_t h = 0;
    for (qsizetype i = 0; i < text.size(); i += 4) {
        h = mix(h, chunkAt(units, text.size(), i));
    }
    return finish(h, text.size());
}

// hashOf(name.toCaseFolded()); for plain ASCII without making the folded copy: each unit
// from 'A' to 'Z' of four at a time gets its 0x20 bit.
std::size_t foldedHashOf(const QString& name) {
    constexpr std::uint64_t NotAscii = 0xff80ff80ff80ff80ULL;
    constexpr std::uint64_t Lanes = 0x0001000100010001ULL;
    const auto* units = reinterpret_cast<const char16_t*>(name.utf16());
    std::uint64_t h = 0;
    for (qsizetype i = 0; i < name.size(); i += 4) {
        const std::uint64_t chunk = chunkAt(units, name.size(), i);
        if (chunk & NotAscii) {
            return hashOf(name.toCaseFolded());
        }
        const std::uint64_t fromA = chunk + (0x80 - 'A') * Lanes;     // a lane's 0x80 set: >= 'A'
        const std::uint64_t pastZ = chunk + (0x80 - 'Z' - 1) * Lanes; // set: > 'Z'
        const std::uint64_t upper = fromA & ~pastZ & (0x80 * Lanes);
        h = mix(h, chunk | (upper >> 2));
    }
    return finish(h, name.size());
}

} // namespace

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
        insert(exact_, hashOf(name), std::int32_t(i));
        insert(folded_, foldedHashOf(name), std::int32_t(i));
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
    const int exact = lookup(exact_, hashOf(name), foldersOnly,
                             [&name](const QString& candidate) { return candidate == name; });
    if (exact >= 0) {
        return exact;
    }
    const QString folded = name.toCaseFolded();
    return lookup(folded_, hashOf(folded), foldersOnly, [&folded](const QString& candidate) {
        return candidate.toCaseFolded() == folded;
    });
}

int NameIndex::findExact(const QString& name) const {
    return lookup(exact_, hashOf(name), false,
                  [&name](const QString& candidate) { return candidate == name; });
}
