#pragma once
// The tabs of one panel: one folder (or shell place, a string beginning with ":") per tab, in
// tab order, each with its caption, and which one is active. Window-free; the tab strip shows
// what this holds.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class PanelTabs {
public:
    static constexpr int MaxTabs = 255;
    // Captions longer than this are shortened with an ellipsis.
    static constexpr int MaxCaptionLength = 30;

    struct Tab {
        QString target;
        QString caption;
        bool operator==(const Tab&) const = default;
    };

    int count() const { return int(tabs_.size()); }
    bool isEmpty() const { return tabs_.empty(); }
    // -1 when there are no tabs.
    int active() const { return tabs_.empty() ? -1 : active_; }
    const Tab& at(int index) const { return tabs_.at(size_t(index)); }
    QStringList targets() const;
    QStringList captions() const;

    // With no tab yet: one tab for target. Otherwise a copy of the active tab is appended and
    // the active tab stays active. Refused (false) when there are MaxTabs tabs already.
    bool add(const QString& target, const QString& caption);
    // Removes the active tab; the tab that takes its place (or the one before it, when it
    // was the last) becomes active. Returns that tab's target, or nothing when no tab
    // remains or there was none.
    std::optional<QString> removeActive();
    void clear();
    // Makes index active; false when there is no such tab.
    bool setActive(int index);
    // A navigation moved the panel: the active tab follows. Nothing without tabs.
    void rewriteActive(const QString& target, const QString& caption);
    // Tabs from the configuration; more than MaxTabs are cut, a missing caption is made from
    // the target, an active index out of range becomes 0.
    void restore(const QStringList& targets, const QStringList& captions, int active);

    static bool isPlace(const QString& target) { return target.startsWith(QLatin1Char(':')); }
    // text itself when it is short enough; otherwise its start and end around an ellipsis,
    // cut at a "/" where one is near, so a path keeps its root and its last folder.
    static QString shortened(const QString& text, int maxLength = MaxCaptionLength);
    // The caption a folder gets from its path: "/" for the root, else the last component.
    static QString folderCaption(const QString& folder);
    // What the tab strip is given for a caption: a "&" of a folder's name is shown, not taken
    // as the tab's shortcut key.
    static QString barText(const QString& caption);

private:
    std::vector<Tab> tabs_;
    int active_ = 0;
};
