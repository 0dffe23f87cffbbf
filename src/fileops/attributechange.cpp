#include "fileops/attributechange.h"

#include <cerrno>

PermissionTree::Change AttributeRequest::insideChange(unsigned oldPermissions,
                                                      unsigned newPermissions,
                                                      std::optional<unsigned> owner,
                                                      std::optional<unsigned> group) {
    PermissionTree::Change inside;
    inside.set = newPermissions & ~oldPermissions & 0777;
    inside.clear = oldPermissions & ~newPermissions & 0777;
    inside.owner = owner;
    inside.group = group;
    return inside;
}

AttributeOutcome AttributeChange::apply(const AttributeRequest& request,
                                        const platform::StopToken& stop) {
    AttributeOutcome outcome;
    const std::optional<AttributeEditor::Ownership> before =
        AttributeEditor::ownership(request.path);
    if (!before) {
        outcome.error = errno;
        outcome.failedPath = request.path;
        return outcome;
    }
    if (const int error = AttributeEditor::apply(request.path, request.change)) {
        outcome.error = error;
        outcome.failedPath = request.path;
        return outcome;
    }
    if (!request.recursive || request.inside.empty()) {
        return outcome;
    }
    const PermissionTree::Result inside = PermissionTree::apply(request.path, request.inside, stop);
    if (inside.error == 0) {
        return outcome;
    }
    // The folder itself goes back as it was too.
    AttributeEditor::Change back;
    back.oldBits = request.change.newBits;
    back.newBits = request.change.oldBits;
    back.permissions = before->mode & 07777;
    back.owner = before->owner;
    back.group = before->group;
    (void)AttributeEditor::apply(request.path, back);
    outcome.error = inside.error;
    outcome.failedPath = inside.failedPath;
    return outcome;
}
