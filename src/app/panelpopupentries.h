#pragma once
// The entries of the panels' shared popup menu in their order, and which of them the menu
// shows when it opens. No window here: the menu itself only puts these on screen.
#include <QString>
#include <vector>

struct PanelState;

class PanelPopupEntries {
public:
    // The "UnZip" entry of the designed menu is never shown, so it has no place here.
    enum class Entry {
        Properties,
        View,
        Rename,
        Copy,
        Move,
        NewFolder,
        Delete,
        Edit,
        Associate,
        RunAsAdministrator,
        DesktopShortcut,
        Zip,
        Pack,
        GetAssoc,
        ClipboardCopy,
        ClipboardPaste,
        Exit,
    };

    struct Item {
        Entry entry;
        int group;           // a separator stands between neighbouring groups
        int textLine;        // the caption's line in the language table; 0: the command's text
        const char* builtIn; // the caption without a language table (UTF-8)
        bool shortcutShown;  // the caption is followed by the command's keys
    };

    // Every entry in menu order.
    static const std::vector<Item>& items();
    static const Item& item(Entry entry);
    // The caption: the language table's line when one is loaded, else the built-in text.
    template <typename TextFn> static QString caption(Entry entry, const TextFn& text) {
        const Item& it = item(entry);
        return text(it.textLine, QString::fromUtf8(it.builtIn));
    }

    // The entries the opening rule decides; both shown until the first opening says otherwise.
    struct Visibility {
        bool rename = true;
        bool getAssoc = true;
        bool runAsAdministrator = true;
        bool operator==(const Visibility&) const = default;
    };

    // What the menu shows when it opens over a panel: with a selected row (the first of
    // selectedRows, which are in row order), "Get Assoc" only when that row is not a folder,
    // "Run as administrator" only when it is a file, and rename only when the panel is not in
    // shell-place mode; with no selected row, as before.
    static Visibility onOpening(const Visibility& before, const PanelState& state,
                                const std::vector<int>& selectedRows);
};
