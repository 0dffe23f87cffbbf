#pragma once
// The drive menu of a panel (Alt+F1 left, Alt+F2 right): the entries of the drive list as a
// menu, the computer first, then the drives, then the places, the one the panel shows marked.
// Entries are numbered 1 to 9 for the keyboard; drives say how much of them is free.
#include "platform/shellnamespace.h"

#include <QString>
#include <vector>

class DriveList;

namespace platform {
class Texts;
}

struct DriveMenuItem {
    int index = -1;  // in the drive list
    QString caption; // with its "&" keyboard mark; an "&" of a name doubled
    QString iconName;
    bool current = false;         // what the panel shows
    bool separatorBefore = false; // between the computer, the drives and the places
};

class DriveMenu {
public:
    // shown: the entry the panel shows (DriveList::indexOfDrive of its drive, or of its place);
    // space: what is known of each drive now (the list's own figures are those of when it was
    // built).
    static std::vector<DriveMenuItem> items(const DriveList& drives, int shown,
                                            const platform::Texts& texts,
                                            const platform::ShellNamespace::SpaceLookup& space);
};
