#pragma once
// The settings of the multi-rename window (Ctrl+M) and the presets the user keeps of them, in
// the configuration file's section "MultiRename" as numbered keys (Name1, NameMask1, ...), so
// the list reads back in its order whatever the names.
#include <QString>
#include <QtGlobal>
#include <vector>

class IniFile;

enum class RenameCase { Keep = 0, Upper, Lower, Title };

struct RenameOptions {
    QString nameMask = QStringLiteral("[N]");
    QString extensionMask = QStringLiteral("[E]");
    QString search;
    QString replace;
    bool regex = false;
    bool caseSensitive = false;
    RenameCase caseChange = RenameCase::Keep;
    qint64 counterStart = 1;
    qint64 counterStep = 1;
    int counterDigits = 1;

    bool operator==(const RenameOptions&) const = default;
};

struct RenamePreset {
    QString name;
    RenameOptions options;

    bool operator==(const RenamePreset&) const = default;
};

class RenamePresets {
public:
    static constexpr int MaxPresets = 100;

    const std::vector<RenamePreset>& presets() const { return presets_; }
    int count() const { return int(presets_.size()); }
    int indexOf(const QString& name) const;
    // Keeps options under name: a preset of that name is replaced, otherwise one is appended.
    // Returns its index, or -1 for an empty name or a full list.
    int store(const QString& name, const RenameOptions& options);
    void remove(int index);

    // Reads the section; the list ends at the first missing NameN; values out of range fall
    // back to the defaults.
    static RenamePresets read(const IniFile& ini);
    // Writes the section afresh (nothing when the list is empty).
    void write(IniFile& ini) const;

    bool operator==(const RenamePresets&) const = default;

private:
    std::vector<RenamePreset> presets_;
};
