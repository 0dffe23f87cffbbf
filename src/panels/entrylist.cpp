#include "panels/entrylist.h"

EntryList::Vector& EntryList::edit() {
    if (!entries_) {
        entries_ = std::make_shared<Vector>();
    } else if (entries_.use_count() > 1) {
        entries_ = std::make_shared<Vector>(*entries_);
    }
    return *entries_;
}

const EntryList::Vector& EntryList::view() const {
    static const Vector none;
    return entries_ ? *entries_ : none;
}
