#pragma once
// Fills a panel's entry list from a folder, a shell place or the root view. Safe on any thread:
// it works on a copy of the panel's state, which the panel swaps in on the main thread.
#include "panels/panelstate.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {
class Volumes;
class ShellNamespace;
class IconList;
class StoredAttributeReader;
} // namespace platform

class FolderReader {
public:
    struct Outcome {
        QString folder;                 // the folder actually listed, with a trailing "/"
        bool fellBackToDefault = false; // the default drive's root was listed instead
        int error = 0;                  // errno of the enumeration, 0 when it worked
    };

    // Icons are GUI objects: a reader only names the icons of drives and shell items. An entry
    // whose ImageIndex is pendingIcon(i) gets the icon named iconNames[i] on the main thread
    // (resolveIcons): a theme icon name, or "mime:" and a MIME type.
    static constexpr int pendingIcon(std::size_t i) { return -1 - int(i); }
    static void resolveIcons(EntryList& entries, const std::vector<QString>& iconNames,
                             platform::IconList& icons);

    FolderReader(const platform::Volumes& volumes, const platform::ShellNamespace& shell);

    // Lists path (or the panel's target folder when set) with the panel's filter, sorts it
    // and makes it the panel's folder. Falls back to the drive root or the default drive.
    Outcome readFolder(PanelState& panel, const QString& path) const;
    // Lists a shell place; false when it cannot be parsed (the caller falls back).
    bool readShellPlace(PanelState& panel, const QString& parsingName,
                        std::vector<QString>& iconNames) const;
    // Lists the drives and places.
    void readRootView(PanelState& panel, std::vector<QString>& iconNames) const;
    // Sorts the present list again with the panel's sort settings.
    static void resort(PanelState& panel);

    // Reads the stored attribute bits of one entry, if still pending; reader keeps the
    // entry's folder open for the next one.
    static void resolveStoredAttributes(TFileEntry& entry, platform::StoredAttributeReader& reader);

    static void fillNameParts(TFileEntry& entry);

    // Folders of up to this many names get the stored attribute bits with the listing, on the
    // reader's threads: a system call per name, about a tenth of a second of CPU per 100,000.
    // Larger ones get them after the listing is shown, from a worker (StoredBitsWorker), and
    // network shares for the rows painted only.
    static constexpr std::size_t StoredWithListingUpTo = 4096;
    void setStoredWithListingUpTo(std::size_t names) { storedWithListingUpTo_ = names; }
    // Whether the entries of a folder on drive left without their stored bits get them from
    // a worker after the listing is shown: not on a network share, where every call goes over
    // the wire.
    bool storedAfterListing(const QString& drive) const;

    // Sets an entry's stored bits as read (readStoredAttributes) and marks them known.
    static void applyStored(TFileEntry& entry, std::int64_t stored);

private:
    // How many names a listing of a folder on drive may have to get its stored bits with it.
    std::size_t storedWithListing(const QString& drive) const;

    // Makes the folder to list the panel's folder: path (or the target folder when set), or
    // what is left above it, or the drive root, or the default drive.
    void chooseFolder(PanelState& panel, const QString& path, Outcome& out) const;
    // The root of folder's drive, or else the default drive's root (out says so).
    QString driveRootOr(const QString& folder, Outcome& out) const;
    // Lists the panel's folder into its entries, unsorted; the errno of the enumeration.
    int listFolder(PanelState& panel) const;
    // The nearest folder above gone that can be listed, strictly below its drive's root;
    // empty when there is none.
    QString nearestFolderAbove(const QString& gone) const;
    static void setShellIcon(TFileEntry& entry, const QString& iconName, bool container,
                             std::vector<QString>& iconNames);

    const platform::Volumes& volumes_;
    const platform::ShellNamespace& shell_;
    std::size_t storedWithListingUpTo_ = StoredWithListingUpTo;
};
