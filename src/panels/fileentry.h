#pragma once
// One listed item of a panel. Row index = position in the panel's entry list.
// Kept small: a panel may hold 100,000 of them, so derived texts are computed on use.
#include <QString>
#include <cstdint>

struct TFileEntry {
    bool IsDir = false;
    QString RealName;    // name as listed; ".." for the parent entry
    bool IsLink = false; // reserved; no reader sets it
    std::int32_t ImageIndex = 0;
    double size = 0;
    bool updated = false;       // the icon is final
    std::int64_t date_tim = -1; // last-write time, ms since the epoch (UTC); negative: no date
    std::int32_t attr = 0;
    QString kit; // extension in lower case without the dot
    std::int32_t exc = 0;
    bool SymLink = false;
    bool IsFile = false;
    // A regular file: its content can be read. FIFOs, sockets and devices
    // count as files in the list but are never opened by the commands that read content.
    bool isRegular = false;
    std::int32_t ItemIndex = -1;
    bool SpaceMegyomva = false; // the folder size was asked for with Space
    double sumsize = 0;
    bool ShellNameSpace = false; // no file-system path: lives only in the shell namespace
    bool isDrive = false;
    QString rovidnev; // short name
    // The folder the entry was read from: one string shared by every entry of a read.
    QString folder;
    // The long name where it is not folder + name (shell items, drives).
    QString longName;
    std::int32_t szint = 0;
    QString Pidl; // parsing name of the shell item this entry stands for, if any
    // The stored attribute bits (hidden, system, archive) are read when first needed.
    bool storedAttrPending = false;

    std::int32_t extensionDot = -1; // position of the dot before the extension, -1: none

    bool isParent() const { return RealName.size() == 2 && RealName == QLatin1String(".."); }
    // Name without its extension when it has one; empty otherwise.
    QString Description() const {
        return extensionDot > 0 ? RealName.left(extensionDot) : QString();
    }
    // Long name: the full path (the folder itself for ".."), or the parsing name of a shell item.
    QString hosszunev() const {
        if (!longName.isEmpty() || folder.isEmpty()) {
            return longName;
        }
        return isParent() ? folder : folder + RealName;
    }
};

using TFIL2FileEntry = TFileEntry;
