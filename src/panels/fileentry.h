#pragma once
// One listed item of a panel. Row index = position in the panel's entry list.
#include <QString>
#include <cstdint>

struct TFileEntry {
    bool IsDir = false;
    QString RealName;    // name as listed; ".." for the parent entry
    bool IsLink = false; // reserved; no reader sets it
    QString Description; // name without its extension, empty when there is none
    std::int32_t ImageIndex = 0;
    double size = 0;
    bool updated = false;       // the icon is final
    std::int64_t date_tim = -1; // last-write time, ms since the epoch (UTC); negative: no date
    std::int32_t attr = 0;
    QString kit; // extension in lower case without the dot
    std::int32_t exc = 0;
    bool SymLink = false;
    bool IsFile = false;
    std::int32_t ItemIndex = -1;
    bool SpaceMegyomva = false; // the folder size was asked for with Space
    double sumsize = 0;
    bool ShellNameSpace = false; // no file-system path: lives only in the shell namespace
    bool isDrive = false;
    QString rovidnev;  // short name
    QString hosszunev; // long name: full path, or the parsing name of a shell item
    std::int32_t szint = 0;
    QString Pidl; // parsing name of the shell item this entry stands for, if any
    // The stored attribute bits (hidden, system, archive) are read when first needed.
    bool storedAttrPending = false;

    bool isParent() const { return RealName == QLatin1String(".."); }
};

using TFIL2FileEntry = TFileEntry;
