#include "panels/navigationtrail.h"

void NavigationTrail::visit(const QString& target) {
    if (target.isEmpty() || (position_ >= 0 && entries_.at(position_) == target)) {
        return;
    }
    entries_.resize(position_ + 1);
    entries_.append(target);
    if (entries_.size() > MaxEntries) {
        entries_.removeFirst();
    }
    position_ = entries_.size() - 1;
}

QString NavigationTrail::back() {
    if (!canGoBack()) {
        return QString();
    }
    return entries_.at(--position_);
}

QString NavigationTrail::forward() {
    if (!canGoForward()) {
        return QString();
    }
    return entries_.at(++position_);
}
