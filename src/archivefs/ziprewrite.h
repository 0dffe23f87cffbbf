#pragma once
// A zip archive written anew after a change, with our own zip code: the kept entries are
// copied as they are stored (compressed and, where they are, encrypted: no password is needed
// and nothing is packed again), the new ones deflated after them. Kept apart from libarchive's
// headers, whose "struct archive" is also our zip code's namespace.
#include "archivefs/rewriteplan.h"

#include <QString>

namespace archivefs {

class ZipRewrite {
public:
    // The archive file with plan applied, written onto fd (the caller's; left open).
    static RewriteResult write(const QString& file, const RewritePlan& plan, int fd,
                               const RewriteProgress& progress);
};

} // namespace archivefs
