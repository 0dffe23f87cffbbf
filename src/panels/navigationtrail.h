#pragma once
// The way back and forward of one panel (Alt+Left, Alt+Right): the folders and places it
// showed, in the order it showed them. Going somewhere new drops the way forward, as in a web
// browser. Unlike the history menu it keeps the order and repeats.
#include <QString>
#include <QStringList>

class NavigationTrail {
public:
    static constexpr int MaxEntries = 100;

    // The panel now shows target (a folder or a place's parsing name). Showing the entry the
    // trail stands on, as back and forward do, changes nothing.
    void visit(const QString& target);
    // Steps back or forward; the target to show, or empty when there is none.
    QString back();
    QString forward();
    bool canGoBack() const { return position_ > 0; }
    bool canGoForward() const { return position_ + 1 < entries_.size(); }

private:
    QStringList entries_;
    qsizetype position_ = -1;
};
