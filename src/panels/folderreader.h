#pragma once
// Fills a panel's entry list from a folder, a shell place or the root view.
#include "panels/panelstate.h"

namespace platform {
class Volumes;
class ShellNamespace;
class IconList;
} // namespace platform

class FolderReader {
public:
    struct Outcome {
        QString folder;                 // the folder actually listed, with a trailing "/"
        bool fellBackToDefault = false; // the default drive's root was listed instead
        int error = 0;                  // errno of the enumeration, 0 when it worked
    };

    FolderReader(const platform::Volumes& volumes, const platform::ShellNamespace& shell);
    // The icon list that gives drives and shell items their icons as they are read; without
    // one they keep the generic icons.
    void setIcons(platform::IconList* icons) { icons_ = icons; }

    // Lists path (or the panel's target folder when set) with the panel's filter, sorts it
    // and makes it the panel's folder. Falls back to the drive root or the default drive.
    Outcome readFolder(PanelState& panel, const QString& path) const;
    // Lists a shell place; false when it cannot be parsed (the caller falls back).
    bool readShellPlace(PanelState& panel, const QString& parsingName) const;
    // Lists the drives and places.
    void readRootView(PanelState& panel) const;
    // Sorts the present list again with the panel's sort settings.
    static void resort(PanelState& panel);

    // Reads the stored attribute bits of one entry, if still pending.
    static void resolveStoredAttributes(TFileEntry& entry);

    static void fillNameParts(TFileEntry& entry);

private:
    void setShellIcon(TFileEntry& entry, const QString& iconName, bool container) const;

    const platform::Volumes& volumes_;
    const platform::ShellNamespace& shell_;
    platform::IconList* icons_ = nullptr;
};
