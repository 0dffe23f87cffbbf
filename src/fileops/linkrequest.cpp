/*
 * Works out where a requested link goes from its folder and typed name, then creates a hard or
 * symbolic link there, returning EINVAL when linkPath yields no path.
 */
#include "fileops/linkrequest.h"

#include "platform/links.h"

#include <cerrno>

QString LinkRequest::linkPath() const {
    // A name of blanks alone counts as empty; otherwise surrounding blanks are kept, since they
    // can belong to a file name.
    const QString typed = name.trimmed().isEmpty() ? QString() : name;
    if (typed.isEmpty() || typed.endsWith(QLatin1Char('/'))) {
        return {};
    }
    const platform::Path base = platform::Path::fromString(folder);
    const platform::Path path =
        typed.startsWith(QLatin1Char('/')) ? platform::Path::fromString(typed) : base.child(typed);
    const QByteArray last = path.name();
    if (path.isEmpty() || path == base || last.isEmpty() || last == "..") {
        return {};
    }
    return path.toString();
}

int LinkRequest::make() const {
    const QString at = linkPath();
    if (at.isEmpty()) {
        return EINVAL;
    }
    const platform::Path targetPath = platform::Path::fromString(target);
    const platform::Path linkAt = platform::Path::fromString(at);
    return hard ? platform::makeHardLink(targetPath, linkAt)
                : platform::makeSymbolicLink(targetPath, linkAt);
}
