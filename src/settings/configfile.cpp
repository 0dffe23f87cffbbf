#include "settings/configfile.h"

#include "settings/styletable.h"

#include "platform/textdecoding.h"

#include "platform/deadline.h"
#include "platform/folderlisting.h"
#include "platform/systemerror.h"
#include "platform/volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <system_error>

namespace {

const QString MainForm = QStringLiteral("MainForm");
const QString OrlaFont = QStringLiteral("OrlaFont");

// A folder without its trailing separators; "/" stays "/".
QString withoutTrailingSeparator(QString path) {
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    return path;
}

int checkedSortColumn(int column) {
    return column >= 0 && column <= 4 ? column : 0;
}

// Sorted by code unit (paths keep their case) without repeats or empty entries.
QStringList sortedUnique(QStringList list) {
    list.removeAll(QString());
    std::sort(list.begin(), list.end());
    list.removeDuplicates();
    return list;
}

void appendPositions(IniFile& ini, const QString& section, const QStringList& keys) {
    for (qsizetype i = 0; i < keys.size(); ++i) {
        ini.appendEntry(section, keys[i], QString::number(i));
    }
}

// How long start-up waits for a mount before it takes the stored folder as it is.
constexpr std::chrono::milliseconds CheckDeadline{100};

} // namespace

FileSystemAccess FileSystemAccess::system(const platform::Volumes& volumes) {
    // One deadline per mount: after the first check of a dead mount, the others give up at once.
    const auto inTime = [&volumes](const QString& path, std::function<bool()> check) {
        auto answer = std::make_shared<bool>(true);
        return !platform::runWithDeadline(
                   volumes.driveOf(path), CheckDeadline,
                   [answer, check = std::move(check)] { *answer = check(); }) ||
               *answer;
    };
    FileSystemAccess fs;
    fs.folderUsable = [inTime](const QString& path) {
        return inTime(path, [path] {
            return platform::FolderListing::isFolder(path) &&
                   platform::FolderListing::canEnumerate(path);
        });
    };
    fs.folderExists = [inTime](const QString& path) {
        return inTime(path, [path] { return platform::FolderListing::isFolder(path); });
    };
    fs.exists = [inTime](const QString& path) {
        return inTime(path, [path] { return platform::FolderListing::exists(path); });
    };
    fs.setCurrentFolder = [](const QString& path) {
        platform::FolderListing::setCurrentFolder(path);
    };
    return fs;
}

ConfigFile::ConfigFile(QString path, const platform::Volumes& volumes, FileSystemAccess fs)
    : path_(std::move(path)), volumes_(volumes),
      fs_(fs.folderUsable ? std::move(fs) : FileSystemAccess::system(volumes)) {}

QString ConfigFile::applicationDataPath() {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
        return withoutTrailingSeparator(xdg);
    }
    return QDir::homePath() + QStringLiteral("/.config");
}

QString ConfigFile::configFolderPath() {
    return applicationDataPath() + QStringLiteral("/VELMORA");
}

QString ConfigFile::configFilePath() {
    return configFolderPath() + QStringLiteral("/vxcmd.ini");
}

int ConfigFile::createConfigFolder() {
    std::error_code error;
    const std::filesystem::path folder(platform::fileNameToBytes(configFolderPath()).toStdString());
    if (std::filesystem::is_directory(folder, error)) {
        return 0;
    }
    std::filesystem::create_directories(folder, error);
    if (!error && !std::filesystem::is_directory(folder, error)) {
        return ENOTDIR;
    }
    return error.value();
}

bool ConfigFile::driveUsable(const QString& drive) const {
    return volumes_.isDrive(drive) &&
           volumes_.probe(drive, CheckDeadline).health != platform::DriveHealth::NotReady;
}

bool ConfigFile::folderUsable(const QString& folder) const {
    return QDir::isAbsolutePath(folder) && fs_.folderUsable(folder);
}

bool ConfigFile::liesOn(const QString& folder, const QString& drive) const {
    if (drive == QStringLiteral("/")) {
        return folder.startsWith(u'/');
    }
    return folder == drive || folder.startsWith(drive + u'/');
}

QString ConfigFile::tabCaption(const QString& folder) const {
    if (const auto volume = volumes_.volume(folder)) {
        return platform::Volumes::caption(*volume);
    }
    const QString name = folder.section(u'/', -1);
    return name.isEmpty() ? folder : name;
}

void ConfigFile::applyFirstStartDefaults(AppConfig& config) const {
    const QString drive = platform::Volumes::defaultDrive();
    for (PanelSetting* panel : {&config.leftPanel, &config.rightPanel}) {
        panel->drive = drive;
        panel->folder = drive;
        panel->currentItem = drive;
        panel->filters = QStringList{QStringLiteral("*")};
    }
    config.style = 12;
    config.applyStyle = true;
    config.listFont = FontSetting{};
    config.cbColor = 16777215;
    config.english = true;
    config.confirmCopy = config.confirmDelete = config.confirmMove = true;
    config.threadCopy = config.threadDelete = config.threadMove = true;
}

ConfigFile::ReadResult ConfigFile::read(AppConfig& config, QSize screen) {
    ReadResult result;
    if (ini_.load(path_) != IniFile::LoadStatus::Loaded) {
        applyFirstStartDefaults(config);
        result.firstStart = true;
        return result;
    }
    const IniFile& ini = ini_;
    try {
        config.rememberedItem =
            ini.readString(QStringLiteral("MenteshezmyFileName"),
                           QStringLiteral("MenteshezFileName"), config.rememberedItem);
        config.leftPanel.sortColumn = checkedSortColumn(
            ini.readInt(MainForm, QStringLiteral("FIL1Rendezes"), config.leftPanel.sortColumn));
        config.rightPanel.sortColumn = checkedSortColumn(
            ini.readInt(MainForm, QStringLiteral("FIL2Rendezes"), config.rightPanel.sortColumn));
        config.leftPanel.ascending =
            ini.readBool(MainForm, QStringLiteral("Ascending1"), config.leftPanel.ascending);
        config.rightPanel.ascending =
            ini.readBool(MainForm, QStringLiteral("Ascending2"), config.rightPanel.ascending);

        const int style = ini.readInt(MainForm, QStringLiteral("Styles"), config.style);
        // Over 39 stores style 0; below 0 is kept as it stands. Neither applies one of the
        // forty; the desktop's own look is applied.
        config.applyStyle = (style >= 0 && style <= 39) || style == StyleTable::DesktopIndex;
        config.style = style > 39 ? 0 : style;

        const int width = ini.readInt(MainForm, QStringLiteral("Width"), config.width);
        config.width = width > 400 && width < 3840 ? width : screen.width() / 2;
        const int height = ini.readInt(MainForm, QStringLiteral("Height"), config.height);
        config.height = height >= 401 ? height : screen.height() / 2;
        const int top = ini.readInt(MainForm, QStringLiteral("Top"), config.top);
        config.top = top >= -9 && top <= screen.height() - 40 ? top : screen.height() / 2;
        const int left = ini.readInt(MainForm, QStringLiteral("Left"), config.left);
        config.left = left > -(config.width / 2) && left < screen.width() ? left : 0;

        config.leftActive = ini.readBool(QStringLiteral("Kivalasztott"),
                                         QStringLiteral("KivalasztottFIL"), config.leftActive);

        readPanel(config.leftPanel, QStringLiteral("BalDrive"), QStringLiteral("BalDirectory"),
                  false);
        readPanel(config.rightPanel, QStringLiteral("JobbDrive"), QStringLiteral("JobbDirectory"),
                  true);

        config.listColor =
            ini.readInt(QStringLiteral("win1"), QStringLiteral("FILColor"), config.listColor);

        readTabs(config.leftPanel, QStringLiteral("balfilefulek"), QStringLiteral("F1ActPage"),
                 QStringLiteral("BPC"));
        readTabs(config.rightPanel, QStringLiteral("jobbfilefulek"), QStringLiteral("F2ActPage"),
                 QStringLiteral("JPC"));

        config.leftPanel.history = readHistory(QStringLiteral("Hist1"));
        config.rightPanel.history = readHistory(QStringLiteral("Hist2"));
        config.hotlist = Hotlist::read(ini);
        config.renamePresets = RenamePresets::read(ini);

        for (PanelSetting* panel : {&config.leftPanel, &config.rightPanel}) {
            if (!volumes_.isDrive(panel->drive)) {
                panel->drive = platform::Volumes::defaultDrive();
            }
        }

        config.english =
            ini.readBool(QStringLiteral("lang"), QStringLiteral("type"), config.english);
        const QString vegyes = QStringLiteral("Vegyes");
        config.confirmCopy =
            ini.readBool(vegyes, QStringLiteral("MasolasMegerositese"), config.confirmCopy);
        config.confirmDelete =
            ini.readBool(vegyes, QStringLiteral("TorlesMegerositese"), config.confirmDelete);
        config.confirmMove =
            ini.readBool(vegyes, QStringLiteral("AthelyezesMegerositese"), config.confirmMove);
        config.showHidden = ini.readBool(vegyes, QStringLiteral("ShowHidden"), config.showHidden);
        const QString multi = QStringLiteral("MultiThread");
        config.threadCopy =
            ini.readBool(multi, QStringLiteral("MultiThreadCopy"), config.threadCopy);
        config.threadDelete =
            ini.readBool(multi, QStringLiteral("MultiThreadDelete"), config.threadDelete);
        config.threadMove =
            ini.readBool(multi, QStringLiteral("MultiThreadMove"), config.threadMove);

        QStringList masks = ini.keys(QStringLiteral("Filter"));
        if (masks.isEmpty()) {
            masks.append(QStringLiteral("*"));
        }
        config.leftPanel.filters = masks;
        config.rightPanel.filters = masks;
    } catch (const std::exception& e) {
        // What went wrong, then the system's text for the last error on its own line.
        const int lastError = errno;
        result.error = QString::fromLocal8Bit(e.what()) + QLatin1Char('\n') +
                       platform::systemErrorText(lastError);
    }
    fs_.setCurrentFolder(config.leftPanel.folder);
    QString flushError;
    if (!ini_.flush(&flushError) && result.error.isEmpty()) {
        result.error = flushError;
    }
    return result;
}

void ConfigFile::readPanel(PanelSetting& panel, const QString& driveKey, const QString& folderKey,
                           bool right) {
    QString drive = ini_.readString(MainForm, driveKey, panel.drive);
    if (!driveUsable(drive)) {
        drive = platform::Volumes::defaultDrive();
    }
    QString folder = withoutTrailingSeparator(ini_.readString(MainForm, folderKey, panel.folder));
    if (!folderUsable(folder)) {
        folder = platform::Volumes::defaultDrive();
    }
    if (!liesOn(folder, drive)) {
        folder = drive;
    }
    if (panel.currentItem.isEmpty() || !fs_.exists(panel.currentItem)) {
        panel.currentItem = folder;
    }
    if (right) {
        if (!driveUsable(drive)) {
            drive = platform::Volumes::defaultDrive();
        }
        if (!folderUsable(folder)) {
            folder = platform::Volumes::defaultDrive();
        }
    }
    panel.drive = drive;
    panel.folder = folder;
}

void ConfigFile::readTabs(PanelSetting& panel, const QString& section, const QString& activeSection,
                          const QString& activeKey) {
    // The first MaxTabs keys whose folder can be enumerated. Each check touches the disk, so
    // the keys are looked at only until those are found, and no further than MaxTabKeys: the
    // program never writes more than MaxTabs, and a file with thousands is damaged.
    const QStringList keys = ini_.keys(section);
    const int stored = ini_.readInt(activeSection, activeKey, panel.activeTab);
    int active = stored;
    QStringList tabs;
    for (qsizetype i = 0; i < std::min<qsizetype>(keys.size(), MaxTabKeys) && tabs.size() < MaxTabs;
         ++i) {
        if (folderUsable(keys[i])) {
            tabs.append(keys[i]);
        } else if (i < stored) {
            // The active tab stays the same tab when one before it goes.
            --active;
        }
    }
    panel.tabs = tabs;
    panel.tabCaptions.clear();
    for (const QString& tab : tabs) {
        panel.tabCaptions.append(tabCaption(tab));
    }

    if (stored > 255 || stored < 0 || stored >= keys.size() || tabs.isEmpty()) {
        active = 0;
    } else {
        // A tab whose folder went is followed by the one that takes its place, or by the one
        // before it when it was the last.
        active = std::min(active, int(tabs.size()) - 1);
    }
    panel.activeTab = active;
    if (!tabs.isEmpty()) {
        panel.drive = volumes_.driveOf(tabs[active]);
    }
    if (!volumes_.isDrive(panel.drive)) {
        panel.drive = platform::Volumes::defaultDrive();
    }
    const QString folderDrive = volumes_.driveOf(panel.folder);
    if (folderDrive != panel.drive) {
        panel.drive = folderDrive;
    }
}

QStringList ConfigFile::readHistory(const QString& section) {
    QStringList history = ini_.keys(section);
    if (history.size() > MaxHistory) {
        history.resize(MaxHistory);
        ini_.eraseSection(section);
    }
    return history;
}

FontSetting ConfigFile::readListFont(const FontSetting& current) const {
    FontSetting font = current;
    const QString name = ini_.readString(OrlaFont, QStringLiteral("Name"), current.name);
    if (!name.trimmed().isEmpty()) {
        font.name = name;
    }
    font.size = ini_.readInt(OrlaFont, QStringLiteral("Size"), current.size);
    if (font.size > 16 || font.size <= 5) {
        font.size = 9;
    }
    font.color = ini_.readInt(OrlaFont, QStringLiteral("Color"), current.color);
    const int charset = ini_.readInt(OrlaFont, QStringLiteral("Charset"), current.charset);
    if (charset >= 0 && charset <= 255) {
        font.charset = charset;
    }
    return font;
}

FontSetting ConfigFile::readFontSection(const IniFile& ini, const QString& section,
                                        const FontSetting& current) {
    FontSetting font;
    font.name = ini.readString(section, QStringLiteral("Name"), current.name);
    font.size = ini.readInt(section, QStringLiteral("Size"), current.size);
    font.color = ini.readInt(section, QStringLiteral("Color"), current.color);
    font.charset = ini.readInt(section, QStringLiteral("CharSet"), current.charset);
    font.style = ini.readInt(section, QStringLiteral("Style"), current.style);
    return font;
}

void ConfigFile::writeFontSection(IniFile& ini, const QString& section, const FontSetting& font) {
    ini.writeString(section, QStringLiteral("Name"), font.name);
    ini.writeInt(section, QStringLiteral("CharSet"), font.charset);
    ini.writeInt(section, QStringLiteral("Color"), font.color);
    ini.writeInt(section, QStringLiteral("Size"), font.size);
    ini.writeInt(section, QStringLiteral("Style"), font.style & 0xFF);
}

bool ConfigFile::storeFontSection(const QString& path, const QString& section,
                                  const FontSetting& font, QString* error) {
    IniFile ini;
    ini.load(path);
    writeFontSection(ini, section, font);
    return ini.flush(error);
}

void ConfigFile::writeTabs(IniFile& ini, const PanelSetting& panel, const QString& section,
                           const QString& activeSection, const QString& activeKey) const {
    ini.eraseSection(section);
    QStringList tabs;
    for (const QString& tab : panel.tabs) {
        tabs.append(withoutTrailingSeparator(tab));
    }
    int active = panel.activeTab;
    for (qsizetype i = tabs.size() - 1; i >= 0; --i) {
        if (!fs_.folderExists(tabs[i]) && !volumes_.isDrive(tabs[i])) {
            tabs.removeAt(i);
            // The active tab stays the same tab when one before it goes.
            if (i < active) {
                --active;
            }
        }
    }
    appendPositions(ini, section, tabs);
    if (!tabs.isEmpty()) {
        ini.writeInt(activeSection, activeKey, std::clamp(active, 0, int(tabs.size()) - 1));
    }
}

bool ConfigFile::write(const AppConfig& config, QString* error) const {
    // Written afresh, so garbage of a damaged file does not survive; the sections that other
    // windows own and the keys written only when not empty are taken over from the disk.
    IniFile previous;
    previous.load(path_);
    IniFile ini;
    ini.setPath(path_);

    ini.writeInt(MainForm, QStringLiteral("Width"), config.width);
    ini.writeInt(MainForm, QStringLiteral("Height"), config.height);
    ini.writeInt(MainForm, QStringLiteral("Top"), config.top);
    ini.writeInt(MainForm, QStringLiteral("Left"), config.left);
    ini.writeInt(MainForm, QStringLiteral("FIL1Rendezes"), config.leftPanel.sortColumn);
    ini.writeBool(MainForm, QStringLiteral("Ascending1"), config.leftPanel.ascending);
    ini.writeInt(MainForm, QStringLiteral("FIL2Rendezes"), config.rightPanel.sortColumn);
    ini.writeBool(MainForm, QStringLiteral("Ascending2"), config.rightPanel.ascending);

    const auto writeKept = [&](const QString& section, const QString& key, const QString& value) {
        const QString kept = value.isEmpty() ? previous.readString(section, key) : value;
        if (!kept.isEmpty()) {
            ini.writeString(section, key, kept);
        }
    };
    writeKept(QStringLiteral("myFileName"), QStringLiteral("myFileName"), config.myFileName);
    writeKept(QStringLiteral("MenteshezmyFileName"), QStringLiteral("MenteshezFileName"),
              config.rememberedItem);
    ini.writeBool(QStringLiteral("Kivalasztott"), QStringLiteral("KivalasztottFIL"),
                  config.leftActive);

    const QString defaultDrive = platform::Volumes::defaultDrive();
    const auto orDefault = [](const QString& value, const QString& fallback) {
        return value.isEmpty() ? fallback : value;
    };
    ini.writeString(MainForm, QStringLiteral("BalDrive"),
                    orDefault(config.leftPanel.drive, defaultDrive));
    ini.writeString(MainForm, QStringLiteral("BalDirectory"),
                    orDefault(config.leftPanel.folder, defaultDrive));
    ini.writeString(MainForm, QStringLiteral("JobbDrive"),
                    orDefault(config.rightPanel.drive, defaultDrive));
    ini.writeString(MainForm, QStringLiteral("JobbDirectory"),
                    orDefault(config.rightPanel.folder, applicationDataPath()));

    writeTabs(ini, config.leftPanel, QStringLiteral("balfilefulek"), QStringLiteral("F1ActPage"),
              QStringLiteral("BPC"));
    writeTabs(ini, config.rightPanel, QStringLiteral("jobbfilefulek"), QStringLiteral("F2ActPage"),
              QStringLiteral("JPC"));

    ini.writeInt(QStringLiteral("win1"), QStringLiteral("FILColor"), config.listColor);

    ini.eraseSection(QStringLiteral("hist1"));
    ini.eraseSection(QStringLiteral("hist2"));
    appendPositions(ini, QStringLiteral("hist1"), sortedUnique(config.leftPanel.history));
    appendPositions(ini, QStringLiteral("hist2"), sortedUnique(config.rightPanel.history));

    ini.eraseSection(QStringLiteral("FILTER"));
    QStringList masks;
    if (config.leftPanel.filters.size() <= MaxFilterMasks) {
        for (const QString& mask : config.leftPanel.filters + config.rightPanel.filters) {
            masks.append(mask.toLower());
        }
    }
    appendPositions(ini, QStringLiteral("FILTER"), sortedUnique(masks));

    ini.writeInt(QStringLiteral("cbColor"), QStringLiteral("cbColor"), config.cbColor);
    ini.writeInt(MainForm, QStringLiteral("Styles"), config.style);
    ini.writeBool(QStringLiteral("lang"), QStringLiteral("type"), config.english);
    const QString vegyes = QStringLiteral("Vegyes");
    ini.writeBool(vegyes, QStringLiteral("MasolasMegerositese"), config.confirmCopy);
    ini.writeBool(vegyes, QStringLiteral("TorlesMegerositese"), config.confirmDelete);
    ini.writeBool(vegyes, QStringLiteral("AthelyezesMegerositese"), config.confirmMove);
    ini.writeBool(vegyes, QStringLiteral("ShowHidden"), config.showHidden);
    const QString multi = QStringLiteral("MultiThread");
    ini.writeBool(multi, QStringLiteral("MultiThreadCopy"), config.threadCopy);
    ini.writeBool(multi, QStringLiteral("MultiThreadDelete"), config.threadDelete);
    ini.writeBool(multi, QStringLiteral("MultiThreadMove"), config.threadMove);

    config.hotlist.write(ini);
    config.renamePresets.write(ini);

    FontSetting listFont = config.listFont;
    if (listFont.size < 6 || listFont.size > 20) {
        listFont.size = 9;
    }
    writeFontSection(ini, OrlaFont, listFont);

    for (const QString& owned : {QStringLiteral("ImageForm"), QStringLiteral("Window")}) {
        for (const QString& key : previous.keys(owned)) {
            ini.writeString(owned, key, previous.readString(owned, key));
        }
    }
    return ini.flush(error);
}
