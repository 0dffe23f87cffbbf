#pragma once
// What the attribute dialog applies, as one job: the attribute bits, the date, the permission
// bits, owner and group of the item, and for a folder when asked, the changed permissions,
// owner and group for everything inside it too. All or nothing: when anything fails, or the
// job is stopped, what was changed is put back.
#include "fileops/attributeeditor.h"
#include "fileops/permissiontree.h"
#include "platform/stoptoken.h"

#include <QString>

struct AttributeRequest {
    QString path;
    AttributeEditor::Change change;
    // Everything inside the folder gets this too.
    bool recursive = false;
    PermissionTree::Change inside;

    // The bits the dialog changed between the item's permission bits before and after, for
    // what is inside.
    static PermissionTree::Change insideChange(unsigned oldPermissions, unsigned newPermissions,
                                               std::optional<unsigned> owner,
                                               std::optional<unsigned> group);
};

struct AttributeOutcome {
    int error = 0;
    QString failedPath; // the item that could not be changed
};

class AttributeChange {
public:
    static AttributeOutcome apply(const AttributeRequest& request,
                                  const platform::StopToken& stop = {});
};
