#pragma once
#include "platform/shellnamespace.h"
// The drive list behind the path boxes and the drive buttons: the computer itself, then the
// drives, then the places of the shell namespace.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace platform {
class IconList;
class ShellNamespace;
class Volumes;
} // namespace platform

struct TalapDrivekFileEntry {
    std::int32_t ImageIndex = -1; // in the icon list the list was built with; -1 without one
    QString iconName;             // the theme icon
    std::uint64_t Freesize = 0;   // drives only
    std::uint64_t TotalSize = 0;  // drives only
    QDateTime date_tim;           // when the list was built
    bool ShellDrive = false;      // the computer, and entries whose name is no existing folder
    bool ShellNameSpace = false;  // the computer and the places without a path
    QString szDisplayName;
    QString rovidnev;  // short text: "+" computer, the button caption of a drive, "-" a place
    QString hosszunev; // parsing name: a drive's mount point, a place's "::" name
    QString Pidl;      // the parsing name the entry stands for in the shell namespace
    std::uint8_t ShellElemszam = 0; // running number of the "-" entries, from 1
};

class DriveList {
public:
    // Rebuilds the list from the drives and places of the namespace. icons, when given,
    // receives each entry's icon. Nothing here touches a drive: sizes come from space (what
    // is known of each drive; the windows pass what DriveStates knows).
    void build(const platform::Volumes& volumes, const platform::ShellNamespace& shell,
               platform::IconList* icons, const platform::ShellNamespace::SpaceLookup& space);

    // Names the places again in the interface language of now: the list is built before the
    // language is read, and stays when it changes.
    void renamePlaces(const platform::ShellNamespace& shell);

    const std::vector<TalapDrivekFileEntry>& entries() const { return entries_; }
    int count() const { return int(entries_.size()); }
    const TalapDrivekFileEntry& at(int index) const { return entries_.at(size_t(index)); }
    bool isDrive(int index) const;
    bool isComputer(int index) const { return index == 0 && !entries_.empty(); }

    // The entry of a drive by its mount point, of a place by its parsing name; -1 if none.
    int indexOfDrive(const QString& mountPoint) const;
    int indexOfPlace(const QString& parsingName) const;
    // Indexes of the drive entries, in list order.
    std::vector<int> driveIndexes() const;
    // The parsing name of the last place, the place a panel shows when none is named.
    QString defaultShellPath() const { return defaultShellPath_; }

private:
    std::vector<TalapDrivekFileEntry> entries_;
    QString defaultShellPath_;
};
