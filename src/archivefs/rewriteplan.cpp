/*
 * Holds the paths a rewrite leaves out; unsafe ones sit in their own set and match exactly,
 * without their folders.
 */
#include "archivefs/rewriteplan.h"

namespace archivefs {

void RewritePlan::drop(const QByteArray& path, bool unsafe) {
    (unsafe ? droppedUnsafe_ : dropped_).insert(path);
}

bool RewritePlan::drops(QByteArrayView path, bool unsafe) const {
    if (unsafe) {
        return droppedUnsafe_.contains(path.toByteArray());
    }
    if (dropped_.empty() || path.isEmpty()) {
        return false;
    }
    // The path itself or a folder above it.
    for (qsizetype end = path.size(); end > 0; end = path.lastIndexOf('/', end - 1)) {
        // "a/b/c" is looked up as "a/b/c", "a/b" and "a"; then lastIndexOf() gives -1 and the loop
        // ends.
        if (dropped_.contains(path.first(end).toByteArray())) {
            return true;
        }
    }
    return false;
}

} // namespace archivefs
