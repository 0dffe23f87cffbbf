#pragma once
// Ctrl+Shift+F5 without the window: the link to an item of the active panel, made in the other
// panel's folder under a name the user may change, symbolic unless a hard link is asked for.
#include "platform/path.h"

#include <QString>

struct LinkRequest {
    QString target; // full path of the item the link leads to
    QString folder; // the folder the link is made in (the other panel's), with a trailing "/"
    QString name;   // the link's name as typed: a name, or a path (absolute, or from folder)
    bool hard = false;

    // The link's full path: name in folder; a typed path is taken from folder, and an absolute
    // one as it stands. Empty when the name is blank or names no entry ("", ".", "..", "x/").
    QString linkPath() const;
    // Makes the link: a symbolic link whose content is the target's full path, or a hard link.
    // Returns 0 or the errno of the failing call; the name is never made anew over something
    // that is there.
    int make() const;
};
