#pragma once
// A tar archive (plain or compressed) written anew after a change, through libarchive: the kept
// entries read and written again in their order with their headers, the new ones after them,
// in the same compression.
#include "archivefs/archiveformat.h"
#include "archivefs/rewriteplan.h"

#include <QString>

namespace archivefs {

class TarRewrite {
public:
    // The archive file with plan applied, written onto fd (the caller's; left open).
    static RewriteResult write(const QString& file, const ArchiveFormat& format,
                               const RewritePlan& plan, int fd, const RewriteProgress& progress);
};

} // namespace archivefs
