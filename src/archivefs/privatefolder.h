#pragma once
// The program's private folder for archive entries it needs as files of their own: an archive
// inside an archive, an entry being viewed, edited or opened. Made with mode 0700 under the
// temporary folder when first needed, removed with everything in it when the program ends;
// the folders a killed run left behind are removed at the next start.
#include <QString>

namespace archivefs {

class PrivateFolder {
public:
    // A new, empty folder of its own inside the private folder; empty when none can be made.
    static QString makeFolder();
    // Removes a folder made by makeFolder() with everything in it.
    static void remove(const QString& folder);
    // The private folder itself (made when needed); empty when it cannot be made.
    static QString root();
    // Removes what runs of the program that no longer live left behind. Called at start.
    static void removeLeftovers();
};

// A folder of the private folder owned by an object: removed with it.
class PrivateCopy {
public:
    PrivateCopy() : folder_(PrivateFolder::makeFolder()) {}
    ~PrivateCopy() { PrivateFolder::remove(folder_); }
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    const QString& folder() const { return folder_; }
    bool valid() const { return !folder_.isEmpty(); }

private:
    QString folder_;
};

} // namespace archivefs
