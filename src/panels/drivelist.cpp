#include "panels/drivelist.h"

#include "platform/iconlist.h"
#include "platform/shellnamespace.h"
#include "platform/volumes.h"

void DriveList::build(const platform::Volumes& volumes, const platform::ShellNamespace& shell,
                      platform::IconList* icons,
                      const platform::ShellNamespace::SpaceLookup& space) {
    entries_.clear();
    defaultShellPath_.clear();
    const QDateTime now = QDateTime::currentDateTime();
    const auto iconOf = [&](const QString& name) {
        return icons && !name.isEmpty() ? icons->indexForIconName(name) : -1;
    };

    TalapDrivekFileEntry computer;
    computer.hosszunev = computer.Pidl = platform::ShellNamespace::computer();
    computer.szDisplayName = shell.displayName(computer.hosszunev);
    computer.rovidnev = QStringLiteral("+");
    computer.ShellDrive = computer.ShellNameSpace = true;
    computer.date_tim = now;
    computer.iconName = QStringLiteral("computer");
    computer.ImageIndex = iconOf(computer.iconName);
    entries_.push_back(std::move(computer));

    std::uint8_t placeNumber = 0;
    for (const platform::ShellItem& item : shell.rootItems(space)) {
        TalapDrivekFileEntry e;
        e.date_tim = now;
        e.szDisplayName = item.displayName;
        e.hosszunev = e.Pidl = item.parsingName;
        e.iconName = item.iconName;
        e.ImageIndex = iconOf(e.iconName);
        // Drives are folders (their mount points); the places have no path.
        e.ShellDrive = item.path.isEmpty();
        if (item.path.isEmpty()) {
            e.rovidnev = QStringLiteral("-");
            e.ShellNameSpace = true;
            e.ShellElemszam = ++placeNumber;
            defaultShellPath_ = e.hosszunev;
        } else {
            const std::optional<platform::Volume> volume = volumes.volume(item.path);
            if (!volume) {
                continue; // the computer holds nothing else with a path
            }
            e.rovidnev = platform::Volumes::caption(*volume);
            if (const auto known = space(item.path)) {
                e.Freesize = known->freeBytes;
                e.TotalSize = known->totalBytes;
            }
        }
        entries_.push_back(std::move(e));
    }
}

void DriveList::renamePlaces(const platform::ShellNamespace& shell) {
    for (TalapDrivekFileEntry& e : entries_) {
        if (e.ShellNameSpace) {
            e.szDisplayName = shell.displayName(e.hosszunev);
        }
    }
}

bool DriveList::isDrive(int index) const {
    return index > 0 && index < count() && !entries_[size_t(index)].ShellNameSpace;
}

int DriveList::indexOfDrive(const QString& mountPoint) const {
    for (int i = 1; i < count(); ++i) {
        if (isDrive(i) && entries_[size_t(i)].hosszunev == mountPoint) {
            return i;
        }
    }
    return -1;
}

int DriveList::indexOfPlace(const QString& parsingName) const {
    for (int i = 0; i < count(); ++i) {
        if (entries_[size_t(i)].ShellNameSpace && entries_[size_t(i)].hosszunev == parsingName) {
            return i;
        }
    }
    return -1;
}

std::vector<int> DriveList::driveIndexes() const {
    std::vector<int> indexes;
    for (int i = 1; i < count(); ++i) {
        if (isDrive(i)) {
            indexes.push_back(i);
        }
    }
    return indexes;
}
