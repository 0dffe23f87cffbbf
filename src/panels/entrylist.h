#pragma once
// A panel's listing: its entries in row order. Two panels that show the same folder can share
// one listing (SharedListings); a change through a non-const accessor first copies a shared
// listing, so one panel never changes what the other shows. Icons, the stored attribute bits
// and the row an entry was last picked on are the same for every panel that shows the listing
// (the same rows in the same order), so they are filled in through sharedAt() without a copy.
#include "panels/fileentry.h"

#include <initializer_list>
#include <memory>
#include <vector>

class EntryList {
public:
    using Vector = std::vector<TFileEntry>;
    using const_iterator = Vector::const_iterator;
    using iterator = Vector::iterator;

    EntryList() = default;
    EntryList(Vector entries) : entries_(std::make_shared<Vector>(std::move(entries))) {}
    EntryList(std::initializer_list<TFileEntry> entries) : EntryList(Vector(entries)) {}

    std::size_t size() const { return entries_ ? entries_->size() : 0; }
    bool empty() const { return size() == 0; }
    const TFileEntry& operator[](std::size_t i) const { return view()[i]; }
    const TFileEntry& at(std::size_t i) const { return view().at(i); }
    const_iterator begin() const { return view().begin(); }
    const_iterator end() const { return view().end(); }
    const TFileEntry& front() const { return view().front(); }
    const TFileEntry& back() const { return view().back(); }

    // Changing accessors: each copies a shared listing first.
    TFileEntry& operator[](std::size_t i) { return edit()[i]; }
    TFileEntry& at(std::size_t i) { return edit().at(i); }
    iterator begin() { return edit().begin(); }
    iterator end() { return edit().end(); }
    TFileEntry& back() { return edit().back(); }
    // position comes from the changing begin(), so the listing is this one's own already.
    iterator erase(iterator position) { return edit().erase(position); }
    void push_back(TFileEntry entry) { edit().push_back(std::move(entry)); }
    TFileEntry& emplace_back() { return edit().emplace_back(); }
    void reserve(std::size_t n) { edit().reserve(n); }
    void clear() { entries_.reset(); }
    void swap(EntryList& other) noexcept { entries_.swap(other.entries_); }
    // The entries to change, this listing's own.
    Vector& edit();

    // An entry whose icon, stored attribute bits or picked row are filled in; the other panel
    // that shares the listing sees the same.
    TFileEntry& sharedAt(std::size_t i) const { return (*entries_)[i]; }
    // Makes this listing the same one as other's.
    void shareWith(const EntryList& other) { entries_ = other.entries_; }
    bool isSharedWith(const EntryList& other) const {
        return entries_ != nullptr && entries_ == other.entries_;
    }
    bool isShared() const { return entries_.use_count() > 1; }

private:
    const Vector& view() const;

    std::shared_ptr<Vector> entries_;
};
