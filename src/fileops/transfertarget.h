#pragma once
// Where the copy and move questions send the items: the text of their destination box, read
// as a user of a two-panel file manager means it. The box starts with the other panel's
// folder; what the user types there is
// - an existing folder: the items go into it;
// - with one item, a path whose last part is no folder: the item goes into the folder before
//   it under that name (copy or move under another name; an existing file of that name is the
//   engine's conflict question);
// - otherwise (several items, or a path ending in "/"): a folder, made first when it is not
//   there (the user is asked).
// A relative path is taken from the active panel's folder; "~" stands for the home folder.
#include <QString>
#include <functional>

namespace platform {
class Texts;
}

class TransferTarget {
public:
    enum class Kind { Missing, Folder, Other, Unknown };
    struct Probe {
        Kind kind = Kind::Unknown;
        int error = 0; // for Unknown: errno (ETIMEDOUT when the drive did not answer)
    };
    using Prober = std::function<Probe(const QString& path)>;

    struct Result {
        QString folder;             // absolute, cleaned, without a trailing "/" (but "/")
        QString newName;            // the one item's name there; empty for its own
        bool folderMissing = false; // folder must be made first
        QString error;              // the text cannot be a destination: why

        bool valid() const { return error.isEmpty(); }
    };

    // typed: the box's text; base: the active panel's folder (empty when it shows a place,
    // then a relative path is refused); itemCount: how many items go; ownName: the name of
    // the one item (a new name equal to it is no new name).
    static Result resolve(const QString& typed, const QString& base, const QString& home,
                          qsizetype itemCount, const QString& ownName, const Prober& probe,
                          const platform::Texts& texts);

    // What stat() says of path (a link to a folder counts as a folder). It waits for the drive:
    // callers resolve on a worker, with the drive's deadline.
    static Probe probeFileSystem(const QString& path);
};
