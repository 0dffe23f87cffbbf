#pragma once
// The items one file operation works on: real paths, built from a folder and the names of
// its selected entries. Building fails as a whole when any name does not resolve, so an
// operation never starts on half a selection.
#include "platform/path.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

struct ItemSetResult;

class ItemSet {
public:
    // Maps a name inside a shell place ("::trash", ...) to the real path it stands for;
    // an empty result means it does not resolve. ShellNamespace::resolve fits.
    using Resolver = std::function<QString(const QString& parsingName)>;

    // folder is a real folder (with or without a trailing "/") or a place whose name begins
    // with "::". A name inside a real folder is a plain entry name and must exist (the
    // entry itself: a link counts even when its target is missing). Inside a place, resolve
    // gets the child's parsing name: the place joined with the name ("::trash/a.txt"), or
    // the name itself when it is a parsing name or a full path already; names beginning
    // with "::" go through resolve anywhere. The result must be an existing full path.
    static ItemSetResult fromNames(const QString& folder, const QStringList& names,
                                   const Resolver& resolve = {});
    // Full paths, for items that come from elsewhere (drops, the clipboard); each must exist.
    static ItemSetResult fromPaths(const QStringList& paths);

    const std::vector<Path>& paths() const { return paths_; }
    // The paths as text (the lossless conversion), for lists shown or passed on as strings.
    QStringList pathTexts() const;
    qsizetype count() const { return qsizetype(paths_.size()); }

private:
    std::vector<Path> paths_;
};

struct [[nodiscard]] ItemSetResult {
    std::optional<ItemSet> items; // absent on failure and for an empty list of names
    QString error;                // why building failed; empty for no names
};

} // namespace platform
