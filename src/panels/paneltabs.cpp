#include "panels/paneltabs.h"

#include <algorithm>

QStringList PanelTabs::targets() const {
    QStringList list;
    for (const Tab& tab : tabs_) {
        list << tab.target;
    }
    return list;
}

QStringList PanelTabs::captions() const {
    QStringList list;
    for (const Tab& tab : tabs_) {
        list << tab.caption;
    }
    return list;
}

bool PanelTabs::add(const QString& target, const QString& caption) {
    if (count() >= MaxTabs) {
        return false;
    }
    if (tabs_.empty()) {
        tabs_.push_back({target, shortened(caption)});
        active_ = 0;
        return true;
    }
    const Tab copy = tabs_[size_t(active_)];
    tabs_.push_back(copy);
    return true;
}

std::optional<QString> PanelTabs::removeActive() {
    if (tabs_.empty()) {
        return std::nullopt;
    }
    tabs_.erase(tabs_.begin() + active_);
    if (tabs_.empty()) {
        active_ = 0;
        return std::nullopt;
    }
    active_ = std::min(active_, count() - 1);
    return tabs_[size_t(active_)].target;
}

void PanelTabs::clear() {
    tabs_.clear();
    active_ = 0;
}

bool PanelTabs::setActive(int index) {
    if (index < 0 || index >= count()) {
        return false;
    }
    active_ = index;
    return true;
}

void PanelTabs::rewriteActive(const QString& target, const QString& caption) {
    if (tabs_.empty()) {
        return;
    }
    tabs_[size_t(active_)] = {target, shortened(caption)};
}

void PanelTabs::restore(const QStringList& targets, const QStringList& captions, int active) {
    tabs_.clear();
    for (qsizetype i = 0; i < targets.size() && i < MaxTabs; ++i) {
        const QString caption =
            i < captions.size() && !captions[i].isEmpty() ? captions[i] : folderCaption(targets[i]);
        tabs_.push_back({targets[i], shortened(caption)});
    }
    active_ = active >= 0 && active < count() ? active : 0;
}

QString PanelTabs::folderCaption(const QString& folder) {
    QString p = folder;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) {
        p.chop(1);
    }
    if (p == QLatin1String("/")) {
        return p;
    }
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

QString PanelTabs::shortened(const QString& text, int maxLength) {
    const QChar ellipsis(0x2026);
    if (text.size() <= maxLength || maxLength < 3) {
        return text;
    }
    const int keep = maxLength - 1;
    // Start: up to the end of the first component when that is short ("/home/"); end: the
    // rest of the room, begun after a "/" when one falls inside it.
    int head = 0;
    const int firstCut = text.indexOf(QLatin1Char('/'), 1);
    if (firstCut > 0 && firstCut + 1 <= keep / 3) {
        head = firstCut + 1;
    } else if (!text.contains(QLatin1Char('/'))) {
        head = keep / 2;
    }
    QString tail = text.right(keep - head);
    const int slash = tail.indexOf(QLatin1Char('/'));
    if (slash > 0 && tail.size() - slash > keep / 3) {
        tail = tail.mid(slash);
    }
    return text.left(head) + ellipsis + tail;
}

QString PanelTabs::barText(const QString& caption) {
    QString text = caption;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}
