#pragma once
// The folder hotlist (Ctrl+D): bookmarked folders and places, each with a name, in the user's
// order. Kept in the configuration file's section "Hotlist" as numbered pairs of keys,
// Folder1/Name1, Folder2/Name2, ..., so the list reads back in its order whatever the names.
#include <QString>
#include <vector>

class IniFile;

struct HotlistEntry {
    QString name;
    QString folder; // a folder without a trailing "/" ("/" for the root), or a "::" place

    bool operator==(const HotlistEntry&) const = default;
};

class Hotlist {
public:
    static constexpr int MaxEntries = 200;

    const std::vector<HotlistEntry>& entries() const { return entries_; }
    int count() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }

    // The entry of folder (with or without a trailing "/"), -1 when it is not listed.
    int indexOf(const QString& folder) const;
    // Appends folder under name (its last component when empty) and returns its index; a
    // folder listed already keeps its entry and that index is returned; -1 when the list is
    // full or the folder empty.
    int add(const QString& folder, const QString& name = QString());
    void remove(int index);
    // False for an empty name or an index out of range.
    bool rename(int index, const QString& name);
    // Moves the entry by delta places (clamped to the list); returns where it is now.
    int move(int index, int delta);

    // The stored form of a folder: without its trailing "/", the root as "/".
    static QString normalized(const QString& folder);

    // Reads the section; a missing FolderN ends the list, a missing NameN gives the folder's
    // last component, an empty folder or one listed already is left out.
    static Hotlist read(const IniFile& ini);
    // Writes the section afresh (nothing when the list is empty).
    void write(IniFile& ini) const;

    bool operator==(const Hotlist&) const = default;

private:
    std::vector<HotlistEntry> entries_;
};
