#pragma once
// One listed item of a panel. Row index = position in the panel's entry list.
// Kept small: a panel may hold 100,000 of them, so derived texts are computed on use, the
// names that only drives and shell items have live in a block of their own, and the small
// numbers and flags are packed at the end.
#include <QString>
#include <cstdint>
#include <limits>
#include <memory>

struct TFileEntry {
    // What date_tim holds for an item without a date (times before 1970 are negative).
    static constexpr std::int64_t NoDate = std::numeric_limits<std::int64_t>::min();

    // What only drives and shell items have.
    struct ShellNames {
        QString shortName;   // the display name
        QString longName;    // where it is not folder + name: a mount point or parsing name
        QString parsingName; // the shell item this entry stands for
    };

    QString RealName; // name as listed; ".." for the parent entry
    QString kit;      // extension in lower case without the dot
    // The folder the entry was read from: one string shared by every entry of a read.
    QString folder;
    std::shared_ptr<const ShellNames> shellNames; // none for entries of a folder
    double size = 0;
    double sumsize = 0;             // the folder size asked for with Space
    std::int64_t date_tim = NoDate; // last-write time, ms since the epoch (UTC)
    std::int32_t ImageIndex = 0;
    std::int32_t attr = 0;
    std::int32_t ItemIndex = -1;
    std::int16_t extensionDot = -1; // position of the dot before the extension, -1: none
    std::int8_t exc = 0;
    std::int8_t szint = 0;
    bool IsDir = false;
    bool IsLink = false;  // reserved; no reader sets it
    bool updated = false; // the icon is final
    bool SymLink = false;
    bool IsFile = false;
    // A regular file: its content can be read. FIFOs, sockets and devices count as files in
    // the list but are never opened by the commands that read content.
    bool isRegular = false;
    bool SpaceMegyomva = false;  // the folder size was asked for with Space
    bool ShellNameSpace = false; // no file-system path: lives only in the shell namespace
    bool isDrive = false;
    // The stored attribute bits (hidden, system, archive) are read when first needed.
    bool storedAttrPending = false;

    bool isParent() const { return RealName.size() == 2 && RealName == QLatin1String(".."); }
    // Name without its extension when it has one; empty otherwise.
    QString Description() const {
        return extensionDot > 0 ? RealName.left(extensionDot) : QString();
    }
    // The short name: the display name of a shell item, else the name as found.
    QString shortName() const { return shellNames ? shellNames->shortName : RealName; }
    // The parsing name of the shell item this entry stands for; empty for entries of a folder.
    QString parsingName() const { return shellNames ? shellNames->parsingName : QString(); }
    // The extension (`kit`): lower case, without the dot; empty when there is none.
    const QString& extension() const { return kit; }
    // The user asked for this folder's size with Space (`SpaceMegyomva`).
    bool folderSizeAsked() const { return SpaceMegyomva; }
    // The long name (`hosszunev`): the full path (the folder itself for ".."), or the parsing
    // name of a shell item.
    QString longName() const {
        if (shellNames && !shellNames->longName.isEmpty()) {
            return shellNames->longName;
        }
        if (folder.isEmpty()) {
            return QString();
        }
        return isParent() ? folder : folder + RealName;
    }
    void setShellNames(QString shortName, QString longName, QString parsingName) {
        shellNames = std::make_shared<const ShellNames>(
            ShellNames{std::move(shortName), std::move(longName), std::move(parsingName)});
    }
};

using TFIL2FileEntry = TFileEntry;
