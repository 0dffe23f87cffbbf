#include "platform/itemset.h"
#include "platform/textdecoding.h"

#include "platform/systemerror.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace platform {

namespace {

// 0 when the entry exists (links not followed), else the errno of lstat.
int entryError(const QString& path) {
    struct stat st;
    if (::lstat(platform::fileNameToBytes(path).constData(), &st) == 0) {
        return 0;
    }
    return errno;
}

QString notFound(const QString& name, const QString& reason) {
    return QStringLiteral("\"%1\" cannot be found: %2").arg(name, reason);
}

bool isPlace(const QString& name) {
    return name.startsWith(QLatin1String("::"));
}

QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

} // namespace

ItemSetResult ItemSet::fromNames(const QString& folder, const QStringList& names,
                                 const Resolver& resolve) {
    ItemSetResult result;
    if (names.isEmpty()) {
        return result;
    }
    const bool inPlace = isPlace(folder);
    const QString base = withoutTrailingSlash(folder);
    ItemSet set;
    set.paths_.reserve(names.size());
    for (const QString& name : names) {
        QString path;
        if (inPlace || isPlace(name)) {
            // The resolver takes the child's full parsing name: "::trash/report.txt".
            const QString parsingName = isPlace(name) || name.startsWith(QLatin1Char('/'))
                                            ? name
                                            : base + QLatin1Char('/') + name;
            path = resolve ? resolve(parsingName) : QString();
            if (!path.startsWith(QLatin1Char('/'))) {
                result.error = notFound(name, QStringLiteral("it does not stand for a file"));
                return result;
            }
        } else {
            if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
                name.contains(QLatin1Char('/'))) {
                result.error = notFound(name, QStringLiteral("not a name of an entry"));
                return result;
            }
            path = base == QLatin1String("/") ? base + name : base + QLatin1Char('/') + name;
        }
        if (const int error = entryError(path)) {
            result.error = notFound(path, systemErrorText(error));
            return result;
        }
        set.paths_ << path;
    }
    result.items = std::move(set);
    return result;
}

ItemSetResult ItemSet::fromPaths(const QStringList& paths) {
    ItemSetResult result;
    if (paths.isEmpty()) {
        return result;
    }
    ItemSet set;
    for (const QString& raw : paths) {
        const QString path = withoutTrailingSlash(raw);
        if (!path.startsWith(QLatin1Char('/'))) {
            result.error = notFound(raw, QStringLiteral("not a full path"));
            return result;
        }
        if (const int error = entryError(path)) {
            result.error = notFound(path, systemErrorText(error));
            return result;
        }
        set.paths_ << path;
    }
    result.items = std::move(set);
    return result;
}

} // namespace platform
