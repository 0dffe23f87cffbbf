#pragma once
// A small namespace of places with parsing names that begin with "::".
#include "volumes.h"

#include <QDateTime>
#include <QString>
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
    QString iconName;   // theme icon name
};

class ShellNamespace {
public:
    explicit ShellNamespace(const Volumes& volumes);
    virtual ~ShellNamespace() = default;

    static QString computer() { return QStringLiteral("::computer"); }
    static bool isPlace(const QString& name) { return name.startsWith(QLatin1String("::")); }

    // Display name of a place ("::computer" is the host name).
    virtual QString displayName(const QString& parsingName) const;
    // Children of a place; nothing when the name cannot be parsed.
    virtual std::optional<std::vector<ShellItem>> children(const QString& parsingName) const;
    // The root view: the drives, then the places.
    std::vector<ShellItem> rootItems() const;
    // The real path that a name inside a place stands for; empty when there is none. A real
    // path stands for itself.
    virtual QString resolve(const QString& parsingName) const;

    // Theme icon of a drive: "folder-remote", "media-optical" or "drive-harddisk".
    static QString driveIconName(const Volume& v);

protected:
    const Volumes& volumes_;
};

} // namespace platform
