#pragma once
// The folder history of one panel: up to 30 folders with a trailing "/", each recorded once,
// the newest insertion first (a folder visited again keeps its place). Paths keep their case.
// Recording begins when the history menu is first opened.
#include <QString>
#include <QStringList>

class PanelHistory {
public:
    static constexpr int MaxEntries = 30;

    const QStringList& entries() const { return entries_; }
    // Entries from the configuration, cut to MaxEntries.
    void restore(const QStringList& entries);

    // Records folder; true when the list changed.
    bool add(const QString& folder);

    // A menu caption that shows the entry as written ("&" is no shortcut marker).
    static QString menuCaption(const QString& entry);

private:
    QStringList entries_;
};
