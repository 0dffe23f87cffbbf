#include "platform/itemset.h"

#include "platform/systemerror.h"
#include "platform/texts.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

namespace {

// 0 when the entry exists (links not followed), else the errno of lstat.
int entryError(const Path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        return 0;
    }
    return errno;
}

QString notFound(const QString& name, const QString& reason) {
    return Texts::current().text("\"%1\" cannot be found: %2").arg(name, reason);
}

bool isPlace(const QString& name) {
    return name.startsWith(QLatin1String("::"));
}

} // namespace

ItemSetResult ItemSet::fromNames(const QString& folder, const QStringList& names,
                                 const Resolver& resolve) {
    ItemSetResult result;
    if (names.isEmpty()) {
        return result;
    }
    const bool inPlace = isPlace(folder);
    // A place's name takes its children's names like a path: "::trash" and "one" make
    // "::trash/one".
    const Path base = Path::fromString(folder);
    ItemSet set;
    set.paths_.reserve(std::size_t(names.size()));
    for (const QString& name : names) {
        Path path;
        if (inPlace || isPlace(name)) {
            const QString parsingName = isPlace(name) || name.startsWith(QLatin1Char('/'))
                                            ? name
                                            : base.child(name).toString();
            path = Path::fromString(resolve ? resolve(parsingName) : QString());
            if (!path.isAbsolute()) {
                result.error =
                    notFound(name, Texts::current().text("it does not stand for a file"));
                return result;
            }
        } else {
            if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
                name.contains(QLatin1Char('/'))) {
                result.error = notFound(name, Texts::current().text("not a name of an entry"));
                return result;
            }
            path = base.child(name);
        }
        if (const int error = entryError(path)) {
            result.error = notFound(path.toString(), systemErrorText(error));
            return result;
        }
        set.paths_.push_back(std::move(path));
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
    set.paths_.reserve(std::size_t(paths.size()));
    for (const QString& raw : paths) {
        Path path = Path::fromString(raw);
        if (!path.isAbsolute()) {
            result.error = notFound(raw, Texts::current().text("not a full path"));
            return result;
        }
        if (const int error = entryError(path)) {
            result.error = notFound(path.toString(), systemErrorText(error));
            return result;
        }
        set.paths_.push_back(std::move(path));
    }
    result.items = std::move(set);
    return result;
}

QStringList ItemSet::pathTexts() const {
    QStringList texts;
    texts.reserve(qsizetype(paths_.size()));
    for (const Path& path : paths_) {
        texts << path.toString();
    }
    return texts;
}

} // namespace platform
