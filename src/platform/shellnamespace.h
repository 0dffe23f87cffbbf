#pragma once
// A small namespace of places with parsing names that begin with "::".
#include "platform/volumes.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

struct ShellItem {
    QString parsingName; // "::trash", or a real path for items that have one
    QString displayName; // shown name
    QString path;        // real file-system path; empty for pathless items
    bool container = false;
    double size = -1;   // -1 when unknown
    QDateTime modified; // invalid when unknown
    QString iconName;   // theme icon name; empty: the icon of the name's type
};

class ShellNamespace {
public:
    explicit ShellNamespace(const Volumes& volumes);
    virtual ~ShellNamespace() = default;

    static QString computer() { return QStringLiteral("::computer"); }
    static QString trash() { return QStringLiteral("::trash"); }
    static QString recent() { return QStringLiteral("::recent"); }
    static QString network() { return QStringLiteral("::network"); }
    static bool isPlace(const QString& name) { return name.startsWith(QLatin1String("::")); }

    // Display name of a place ("::computer" is the host name).
    virtual QString displayName(const QString& parsingName) const;
    // Children of a place; nothing when the name cannot be parsed. A place may also be
    // named by a path of display names below a place ("::computer/Trash").
    virtual std::optional<std::vector<ShellItem>> children(const QString& parsingName) const;
    // The free space of a drive as far as it is known; nothing when it is not.
    using SpaceLookup = std::function<std::optional<SpaceInfo>(const QString& drive)>;
    // The root view: the drives, then the places. Drive sizes come from space when given;
    // otherwise each drive is asked, briefly (so not on the main thread).
    std::vector<ShellItem> rootItems(const SpaceLookup& space = {}) const;
    // The real path that a name inside a place stands for ("::trash/a.txt" is the trashed
    // a.txt, when only one item of the trash has that name); empty when there is none. A
    // real path stands for itself.
    virtual QString resolve(const QString& parsingName) const;
    // The place a name stands for: a place's own parsing name, or the pathless child that a
    // path of display names leads to ("::computer/Trash" is "::trash"); empty when none.
    QString canonicalPlace(const QString& parsingName) const;

    // The pathless places of the root view, in order.
    static std::vector<ShellItem> places();
    // Theme icon of a drive: "folder-remote", "media-optical" or "drive-harddisk".
    static QString driveIconName(const Volume& v);

protected:
    std::vector<ShellItem> driveItems(bool networkOnly, const SpaceLookup& space = {}) const;
    std::vector<ShellItem> trashItems() const;
    std::vector<ShellItem> recentItems() const;

    const Volumes& volumes_;
};

} // namespace platform
