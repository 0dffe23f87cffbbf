/*
 * Keeps a list of named rename settings in memory and moves it to and from one section of an ini
 * file. Entries count from 0 in the list but from 1 in their keys, so index 0 is kept under Name1.
 * read() adds each entry through store(), which keeps names unique and the list within MaxPresets.
 * write() numbers the entries without gaps, and read() relies on that, since it stops at the first
 * empty name.
 */
#include "settings/renamepresets.h"

#include "settings/inifile.h"

#include <algorithm>

namespace {

const QString section = QStringLiteral("MultiRename");

QString key(const char* name, int number) {
    return QString::fromLatin1(name) + QString::number(number);
}

// The 64-bit counters are kept as text and parsed here. Empty, non-numeric or overflowing text
// clears ok and gives the fallback.
qint64 readNumber(const IniFile& ini, const QString& name, qint64 fallback) {
    bool ok = false;
    const qint64 value = ini.readString(section, name).toLongLong(&ok);
    return ok ? value : fallback;
}

} // namespace

int RenamePresets::indexOf(const QString& name) const {
    for (int i = 0; i < count(); ++i) {
        if (presets_[std::size_t(i)].name == name) {
            return i;
        }
    }
    return -1;
}

// The blank test trims, but the name is compared and kept as given, so "A" and "A " are two
// presets. The lookup comes before the limit check, so a full list still takes new options for a
// name it holds.
int RenamePresets::store(const QString& name, const RenameOptions& options) {
    if (name.trimmed().isEmpty()) {
        return -1;
    }
    if (const int found = indexOf(name); found >= 0) {
        presets_[std::size_t(found)].options = options;
        return found;
    }
    if (count() >= MaxPresets) {
        return -1;
    }
    presets_.push_back({name, options});
    return count() - 1;
}

void RenamePresets::remove(int index) {
    if (index >= 0 && index < count()) {
        presets_.erase(presets_.begin() + index);
    }
}

RenamePresets RenamePresets::read(const IniFile& ini) {
    RenamePresets list;
    const RenameOptions defaults;
    for (int i = 1; i <= MaxPresets; ++i) {
        const QString name = ini.readString(section, key("Name", i));
        if (name.isEmpty()) {
            break;
        }
        RenameOptions o;
        o.nameMask = ini.readString(section, key("NameMask", i), defaults.nameMask);
        o.extensionMask = ini.readString(section, key("ExtensionMask", i), defaults.extensionMask);
        o.search = ini.readString(section, key("Search", i));
        o.replace = ini.readString(section, key("Replace", i));
        o.regex = ini.readBool(section, key("Regex", i), defaults.regex);
        o.caseSensitive = ini.readBool(section, key("CaseSensitive", i), defaults.caseSensitive);
        const int caseChange = ini.readInt(section, key("Case", i), 0);
        // Only 0..3 are RenameCase values; a stored 7 becomes Keep instead of an enum value
        // without a name.
        o.caseChange =
            caseChange >= 0 && caseChange <= 3 ? RenameCase(caseChange) : RenameCase::Keep;
        o.counterStart = readNumber(ini, key("CounterStart", i), defaults.counterStart);
        o.counterStep = readNumber(ini, key("CounterStep", i), defaults.counterStep);
        // Clamped, not reset: 0 becomes 1 and 35 becomes 20.
        o.counterDigits = std::clamp(ini.readInt(section, key("CounterDigits", i), 1), 1, 20);
        list.store(name, o);
    }
    return list;
}

void RenamePresets::write(IniFile& ini) const {
    // Without this, saving two presets over three would leave Name3 behind, and read() would bring
    // it back.
    ini.eraseSection(section);
    for (int i = 0; i < count(); ++i) {
        const RenamePreset& p = presets_[std::size_t(i)];
        const RenameOptions& o = p.options;
        const int n = i + 1;
        ini.writeString(section, key("Name", n), p.name);
        ini.writeString(section, key("NameMask", n), o.nameMask);
        ini.writeString(section, key("ExtensionMask", n), o.extensionMask);
        ini.writeString(section, key("Search", n), o.search);
        ini.writeString(section, key("Replace", n), o.replace);
        ini.writeBool(section, key("Regex", n), o.regex);
        ini.writeBool(section, key("CaseSensitive", n), o.caseSensitive);
        ini.writeInt(section, key("Case", n), int(o.caseChange));
        ini.writeString(section, key("CounterStart", n), QString::number(o.counterStart));
        ini.writeString(section, key("CounterStep", n), QString::number(o.counterStep));
        ini.writeInt(section, key("CounterDigits", n), o.counterDigits);
    }
}
