#pragma once
// The permission bits, owner and group that the attribute dialog gives a folder, given to
// everything inside it as well ("apply to everything inside"): the bits the user changed are
// set or cleared on every folder and file below, the owner and group given where they were
// changed; symbolic links are left as they are and never followed. A folder gets the bits that
// open it before its contents are walked, and those that close it after. All or nothing: when
// an item cannot be changed, or the walk is stopped, every item changed so far is put back.
#include "platform/path.h"
#include "platform/stoptoken.h"

#include <QString>
#include <optional>
#include <vector>

class PermissionTree {
public:
    struct Change {
        unsigned set = 0;   // permission bits (of 0777) to set
        unsigned clear = 0; // and to clear
        std::optional<unsigned> owner;
        std::optional<unsigned> group;

        bool empty() const { return set == 0 && clear == 0 && !owner && !group; }
    };
    struct Result {
        int error = 0;      // errno of the failing item; ECANCELED when stopped
        QString failedPath; // the item that could not be changed
        int changed = 0;    // items changed (before they were put back after a failure)
    };

    // Everything below folder (not folder itself).
    static Result apply(const QString& folder, const Change& change,
                        const platform::StopToken& stop = {});
};
