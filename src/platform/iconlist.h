#pragma once
// One list of icons addressed by index, shared by both file lists.
#include <QHash>
#include <QIcon>
#include <QString>
#include <vector>

namespace platform {

class IconList {
public:
    // Fixed indexes.
    static constexpr int GenericFile = 0;
    static constexpr int GenericFolder = 1;
    // The program's own images, in this order.
    static constexpr int SortUp = 2;
    static constexpr int SortDown = 3;
    static constexpr int ParentFolder = 4;
    static constexpr int LinkFolder = 5;
    static constexpr int FontFile = 6;

    IconList();

    // Index of the icon for a file name by its MIME type (by name only, never by content).
    int indexForFileName(const QString& fileName);
    // Index of a theme icon by name, added on first use; GenericFile when the theme lacks it.
    int indexForIconName(const QString& iconName);
    QIcon icon(int index) const;
    int count() const { return int(icons_.size()); }

private:
    int add(const QIcon& icon);

    std::vector<QIcon> icons_;
    QHash<QString, int> byIconName_;
};

} // namespace platform
