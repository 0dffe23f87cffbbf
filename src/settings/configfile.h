#pragma once
// The per-user configuration file vxcmd.ini: read once at start, written once at exit.
// Window-free: the main window copies AppConfig into its panels and controls and back.
#include "settings/hotlist.h"
#include "settings/inifile.h"
#include "settings/renamepresets.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class Volumes;
}

// A font as the configuration keeps it: face name, point size, Windows colour value
// (0x00BBGGRR), character-set number and the style byte (bit 0 bold, 1 italic, 2 underline,
// 3 strike-out).
struct FontSetting {
    QString name = QStringLiteral("Segoe UI");
    int size = 9;
    int color = 0;
    int charset = 1;
    int style = 0;

    bool operator==(const FontSetting&) const = default;
};

struct PanelSetting {
    int sortColumn = 0; // 0 name, 1 extension, 2 size, 3 date, 4 attributes
    bool ascending = false;
    QString drive = QStringLiteral("/"); // mount point of the panel's drive
    QString folder = QStringLiteral("/");
    QString currentItem;     // the panel's current-item path; falls back to the folder
    QStringList tabs;        // folder (or ":" shell place) of each tab, in tab order
    QStringList tabCaptions; // set on reading: the caption of each restored tab
    int activeTab = 0;
    QStringList history; // folders with a trailing "/", most recent first
    QStringList filters; // masks of the panel's filter box

    bool operator==(const PanelSetting&) const = default;
};

// Everything the configuration file carries. Before reading, the fields hold the program's
// current values: a key that is missing falls back to them.
struct AppConfig {
    int width = 1024;
    int height = 700;
    int top = 0;
    int left = 0;
    PanelSetting leftPanel;
    PanelSetting rightPanel;
    QString rememberedItem;   // MenteshezFileName: item last under the cursor
    QString myFileName;       // last existing file picked; written, never read back
    bool leftActive = true;   // KivalasztottFIL
    int style = 12;           // Styles, 0-39, or StyleTable::DesktopIndex
    bool applyStyle = true;   // set on reading: false when the stored style was out of range
    int listColor = 16777215; // FILColor
    FontSetting listFont;     // OrlaFont
    int cbColor = 16777215;
    bool english = false;      // lang/type
    bool confirmCopy = true;   // MasolasMegerositese
    bool confirmDelete = true; // TorlesMegerositese
    bool confirmMove = true;   // AthelyezesMegerositese
    bool threadCopy = true;    // MultiThreadCopy
    bool threadDelete = true;  // MultiThreadDelete
    bool threadMove = true;    // MultiThreadMove
    bool showHidden = true;    // Vegyes/ShowHidden: dot files listed (Ctrl+H)
    Hotlist hotlist;           // Hotlist: the bookmarked folders (Ctrl+D)
    RenamePresets renamePresets; // MultiRename: the multi-rename presets (Ctrl+M)

    bool operator==(const AppConfig&) const = default;
};

// What the configuration asks of the file system; tests replace it.
struct FileSystemAccess {
    std::function<bool(const QString&)> folderUsable; // a folder that can be enumerated
    std::function<bool(const QString&)> folderExists;
    std::function<bool(const QString&)> exists; // a file or a folder
    // Records the program's current folder; the process itself does not move into it.
    std::function<void(const QString&)> setCurrentFolder;

    // The real file system. A mount that does not answer within a moment counts as usable:
    // the panels then show it reading, and start-up never waits for it.
    static FileSystemAccess system(const platform::Volumes& volumes);
};

class ConfigFile {
public:
    static constexpr int MaxHistory = 30;
    static constexpr int MaxTabs = 255;
    // Tab keys beyond this many are not looked at.
    static constexpr int MaxTabKeys = 4 * MaxTabs;
    static constexpr int MaxFilterMasks = 49;

    struct ReadResult {
        bool firstStart = false; // no readable file: the first-start defaults were applied
        QString error;           // what stopped the reading early (shown to the user), or empty
    };

    ConfigFile(QString path, const platform::Volumes& volumes, FileSystemAccess fs = {});

    // $XDG_CONFIG_HOME (default ~/.config): the user's application-data folder.
    static QString applicationDataPath();
    // <application data>/VELMORA and the file vxcmd.ini inside it.
    static QString configFolderPath();
    static QString configFilePath();
    // Creates the VELMORA folder when missing; returns 0 or the errno of the failure.
    static int createConfigFolder();

    const QString& path() const { return path_; }

    // Start-up: reads the file into config, or applies the first-start defaults when there is
    // no readable file. screen is the size of the screen the main window opens on.
    [[nodiscard]] ReadResult read(AppConfig& config, QSize screen);
    void applyFirstStartDefaults(AppConfig& config) const;
    // The file-list font, read at the first activation of the main window.
    FontSetting readListFont(const FontSetting& current) const;

    // Exit: writes the whole file (temporary file + rename). The viewer's and the command
    // window's font sections are kept from the file on disk.
    bool write(const AppConfig& config, QString* error = nullptr) const;

    // Font sections (OrlaFont, ImageForm, Window): the five keys as they stand, no checks.
    static FontSetting readFontSection(const IniFile& ini, const QString& section,
                                       const FontSetting& current);
    static void writeFontSection(IniFile& ini, const QString& section, const FontSetting& font);
    // Rewrites one font section of the file at path, leaving the rest of the file alone.
    static bool storeFontSection(const QString& path, const QString& section,
                                 const FontSetting& font, QString* error = nullptr);

    // Caption of a tab restored from the file: a drive shows its button caption, a folder its
    // last component.
    QString tabCaption(const QString& folder) const;

private:
    void readPanel(PanelSetting& panel, const QString& driveKey, const QString& folderKey,
                   bool right);
    void readTabs(PanelSetting& panel, const QString& section, const QString& activeSection,
                  const QString& activeKey);
    QStringList readHistory(const QString& section);
    bool driveUsable(const QString& drive) const;
    bool folderUsable(const QString& folder) const;
    bool liesOn(const QString& folder, const QString& drive) const;
    void writeTabs(IniFile& ini, const PanelSetting& panel, const QString& section,
                   const QString& activeSection, const QString& activeKey) const;

    QString path_;
    const platform::Volumes& volumes_;
    FileSystemAccess fs_;
    IniFile ini_;
};
