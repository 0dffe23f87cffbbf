#include "panels/panelhistory.h"

void PanelHistory::restore(const QStringList& entries) {
    entries_ = entries.mid(0, MaxEntries);
}

bool PanelHistory::add(const QString& folder) {
    if (folder.isEmpty()) {
        return false;
    }
    const QString key = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (entries_.contains(key)) {
        return false;
    }
    while (entries_.size() >= MaxEntries) {
        entries_.removeLast();
    }
    entries_.prepend(key);
    return true;
}

QString PanelHistory::menuCaption(const QString& entry) {
    QString caption = entry;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}
