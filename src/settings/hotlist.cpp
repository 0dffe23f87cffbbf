/*
 * Keeps the bookmarks as an ordered vector in which a normalized folder occurs only once. add,
 * which read also goes through, normalizes a folder before comparing and storing it. The other
 * changes work by index, so an index held by a caller can go stale after remove or move. read and
 * write only exchange data with an IniFile in memory; write does not flush it.
 */
#include "settings/hotlist.h"

#include "settings/inifile.h"

namespace {

const QString section = QStringLiteral("Hotlist");

QString lastComponent(const QString& folder) {
    if (folder == QLatin1String("/")) {
        return folder;
    }
    // Text without a "/" comes back whole, so a "::" place of that kind is its own name.
    const QString name = folder.section(QLatin1Char('/'), -1);
    return name.isEmpty() ? folder : name;
}

} // namespace

QString Hotlist::normalized(const QString& folder) {
    QString stored = folder;
    // The size check keeps the root: "//" is cut to "/" and no further.
    while (stored.size() > 1 && stored.endsWith(QLatin1Char('/'))) {
        stored.chop(1);
    }
    return stored;
}

int Hotlist::indexOf(const QString& folder) const {
    const QString wanted = normalized(folder);
    for (int i = 0; i < count(); ++i) {
        if (entries_[std::size_t(i)].folder == wanted) {
            return i;
        }
    }
    return -1;
}

int Hotlist::add(const QString& folder, const QString& name) {
    const QString stored = normalized(folder);
    if (stored.isEmpty()) {
        return -1;
    }
    // Looked up before the size check, so a listed folder is still found when the list is full.
    if (const int found = indexOf(stored); found >= 0) {
        return found;
    }
    if (count() >= MaxEntries) {
        return -1;
    }
    entries_.push_back({name.isEmpty() ? lastComponent(stored) : name, stored});
    return count() - 1;
}

void Hotlist::remove(int index) {
    if (index >= 0 && index < count()) {
        entries_.erase(entries_.begin() + index);
    }
}

bool Hotlist::rename(int index, const QString& name) {
    if (index < 0 || index >= count() || name.trimmed().isEmpty()) {
        return false;
    }
    entries_[std::size_t(index)].name = name;
    return true;
}

int Hotlist::move(int index, int delta) {
    if (index < 0 || index >= count()) {
        return index;
    }
    const int to = std::clamp(index + delta, 0, count() - 1);
    HotlistEntry entry = std::move(entries_[std::size_t(index)]);
    // After the erase the list is one shorter, so an entry moved to the last place is inserted at
    // end().
    entries_.erase(entries_.begin() + index);
    entries_.insert(entries_.begin() + to, std::move(entry));
    return to;
}

Hotlist Hotlist::read(const IniFile& ini) {
    Hotlist list;
    for (int i = 1; i <= MaxEntries; ++i) {
        const QString folder = ini.readString(section, QStringLiteral("Folder%1").arg(i));
        if (folder.isEmpty()) {
            break;
        }
        list.add(folder, ini.readString(section, QStringLiteral("Name%1").arg(i)));
    }
    return list;
}

void Hotlist::write(IniFile& ini) const {
    // Without this, a list shrunk from five entries to three would leave Folder4 and Folder5
    // behind, and read would bring them back.
    ini.eraseSection(section);
    for (int i = 0; i < count(); ++i) {
        const HotlistEntry& e = entries_[std::size_t(i)];
        ini.writeString(section, QStringLiteral("Folder%1").arg(i + 1), e.folder);
        ini.writeString(section, QStringLiteral("Name%1").arg(i + 1), e.name);
    }
}
