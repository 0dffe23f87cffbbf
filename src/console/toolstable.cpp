#include "console/toolstable.h"

#include "platform/ownfile.h"

namespace console {

const std::vector<ToolButton>& ToolsTable::buttons() {
    using Kind = ToolButton::Kind;
    static const std::vector<ToolButton> list{
        {0, "GodModeToolButton", "God Mode\rMaster Control Panel", 120, Kind::Programs},
        {1, "TelepitoToolButton", "Telepítő", 121, Kind::Programs},
        {2, "CMDToolButton", "Parancssor", 122, Kind::Terminal},
        {3, "ControlToolButton", "Vezérlőpult", 123, Kind::Programs},
        {4, "DateTimeToolButton", "Dátum és Idő beállítása", 124, Kind::Programs},
        {5, "CertToolButton", "Cert-Tanustványok", 125, Kind::Programs},
        {6, "HaloToolButton", "Hálózati kártyák beállításai", 126, Kind::Programs},
        {7, "UserToolButton", "Felhasználói fiók beállítása", 127, Kind::Programs},
        {8, "MMCToolButton", "MMC", 128, Kind::Programs},
        {9, "GephazToolButton", "Gépház", 129, Kind::Programs},
        {10, "NotepadToolButton", "Jegyzettömb", 130, Kind::Programs},
        {11, "FelugyeletToolButton", "Felügyeleti eszközök", 131, Kind::Programs},
        {12, "FeladatkezeloToolButton", "Feladatkezelő", 132, Kind::Programs},
        {13, "TuzfalToolButton", "Fokozott biztonságú Windows Defender tűzfal", 133,
         Kind::Programs},
        {14, "UACToolButton", "UAC", 134, Kind::Programs},
        {15, "FelhToolButton", "Felhasználói fiókok", 135, Kind::Programs},
        {16, "IseToolButton", "PowerShell Ise", 136, Kind::Programs},
        {17, "LemezkezelesToolButton", "Lemezkezelés", 137, Kind::Programs},
        {18, "EszkozkezelesToolButton", "Eszközkezelő", 138, Kind::Programs},
        {19, "EsemenynaploToolButton", "Eseménynapló", 139, Kind::Programs},
        {20, "ServicesToolButton", "Szolgáltatások", 140, Kind::Programs},
        {21, "MsconfigToolButton", "Rendszerkonfiguráció", 141, Kind::Programs},
        {22, "DirectXToolButton", "DirectX diagnosztikai eszköz.", 142, Kind::Programs},
        {23, "SysToolButton", "SystemPropertiesComputerName", 143, Kind::Programs},
        {24, "RendszerToolButton", "Rendszerinformáció", 144, Kind::Programs},
        {25, "MsPaintToolButton", "Paint", 145, Kind::Programs},
        {26, "HazirendToolButton", "Eredő házirend.", 146, Kind::Programs},
        {27, "HelyiFelhToolButton", "Helyi felhasználók és csoportok.", 147, Kind::Programs},
        {28, "CalcToolButton", "Calculator", 148, Kind::Programs},
        {30, "myRefreshToolButton", "Refresh", 149, Kind::Refresh},
    };
    return list;
}

ToolsTable ToolsTable::parse(const QString& text) {
    ToolsTable table;
    Entry* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = &table.entries_[line.mid(1, line.size() - 2).trimmed().toLower()];
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!current || equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        if (value.isEmpty()) {
            continue;
        }
        if (key == QLatin1String("icon")) {
            current->icons << value;
        } else if (key == QLatin1String("try")) {
            current->programs << value;
        }
    }
    return table;
}

ToolsTable ToolsTable::load(const QString& path) {
    // A table of 30 buttons is a few kilobytes; anything huge is not one.
    const platform::OwnFile::Result read = platform::OwnFile::read(path, 1024 * 1024);
    if (!read.ok()) {
        return {};
    }
    return parse(QString::fromUtf8(read.bytes));
}

QStringList ToolsTable::icons(const QString& button) const {
    const auto found = entries_.find(button.toLower());
    return found == entries_.end() ? QStringList() : found->second.icons;
}

QStringList ToolsTable::programs(const QString& button) const {
    const auto found = entries_.find(button.toLower());
    return found == entries_.end() ? QStringList() : found->second.programs;
}

} // namespace console
