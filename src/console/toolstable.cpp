#include "console/toolstable.h"

#include "platform/ownfile.h"

namespace console {

const std::vector<ToolButton>& ToolsTable::buttons() {
    using Kind = ToolButton::Kind;
    static const std::vector<ToolButton> list{
        {0, "GodModeToolButton",
         "Az asztali környezet beállításközpontja: GNOME Beállítások, KDE Rendszerbeállítások, "
         "Xfce, MATE, Cinnamon vagy LXQt beállítások",
         120, Kind::Programs},
        {1, "TelepitoToolButton",
         "Szoftverközpont: programok telepítése és eltávolítása (GNOME Szoftverek, Discover, "
         "Synaptic, aptitude)",
         121, Kind::Programs},
        {2, "CMDToolButton", "Terminál az aktív panel mappájában", 122, Kind::Terminal},
        {3, "ControlToolButton",
         "Vezérlőpult: KDE Rendszerbeállítások, GNOME Beállítások, Xfce, MATE vagy LXQt "
         "beállítások",
         123, Kind::Programs},
        {4, "DateTimeToolButton",
         "Dátum és idő beállítása (ha nincs beállítóeszköz, timedatectl terminálban)", 124,
         Kind::Programs},
        {5, "CertToolButton", "Tanúsítványok és kulcsok (Seahorse, Kleopatra)", 125,
         Kind::Programs},
        {6, "HaloToolButton",
         "Hálózati kapcsolatok (a NetworkManager kapcsolatszerkesztője, vagy nmtui terminálban)",
         126, Kind::Programs},
        {7, "UserToolButton", "Saját felhasználói fiók: név, kép, jelszó", 127, Kind::Programs},
        {8, "MMCToolButton",
         "Rendszerfelügyeleti konzol (Cockpit, YaST, vagy az asztal beállításai)", 128,
         Kind::Programs},
        {9, "GephazToolButton",
         "Gépház: GNOME Beállítások, KDE Rendszerbeállítások, Xfce, Cinnamon vagy MATE beállítások",
         129, Kind::Programs},
        {10, "NotepadToolButton",
         "Szövegszerkesztő (a szöveges fájlok alapértelmezett alkalmazása)", 130, Kind::Programs},
        {11, "FelugyeletToolButton",
         "Felügyeleti eszközök: Cockpit, YaST vagy az asztal beállításai", 131, Kind::Programs},
        {12, "FeladatkezeloToolButton", "Feladatkezelő: a rendszerfigyelő, vagy htop terminálban",
         132, Kind::Programs},
        {13, "TuzfalToolButton",
         "Tűzfal (firewalld, Gufw, KDE tűzfalbeállítások, vagy az ufw állapota terminálban)", 133,
         Kind::Programs},
        {14, "UACToolButton",
         "Rendszergazdai jogok: a polkit szabályai, vagy amit a sudo megenged, terminálban", 134,
         Kind::Programs},
        {15, "FelhToolButton", "A számítógép felhasználói fiókjai", 135, Kind::Programs},
        {16, "IseToolButton",
         "Szkriptszerkesztő: PowerShell terminálban, vagy programozói szerkesztő (VS Code, Geany, "
         "Kate, Builder)",
         136, Kind::Programs},
        {17, "LemezkezelesToolButton",
         "Lemezek és partíciók (GNOME Lemezek, KDE Partíciókezelő, GParted, cfdisk)", 137,
         Kind::Programs},
        {18, "EszkozkezelesToolButton",
         "A számítógép eszközei (HardInfo, KDE Infoközpont, lshw, vagy lspci és lsusb)", 138,
         Kind::Programs},
        {19, "EsemenynaploToolButton",
         "Rendszernapló (GNOME Naplók, KSystemLog, vagy journalctl terminálban)", 139,
         Kind::Programs},
        {20, "ServicesToolButton", "Szolgáltatások: a systemd egységek", 140, Kind::Programs},
        {21, "MsconfigToolButton", "Automatikusan induló programok és engedélyezett szolgáltatások",
         141, Kind::Programs},
        {22, "DirectXToolButton", "Grafika: kijelző- és OpenGL-információk", 142, Kind::Programs},
        {23, "SysToolButton", "Számítógép neve és operációs rendszere (hostnamectl)", 143,
         Kind::Programs},
        {24, "RendszerToolButton", "Rendszerinformáció: hardver és operációs rendszer", 144,
         Kind::Programs},
        {25, "MsPaintToolButton", "Rajzprogram (Pinta, KolourPaint, Drawing, GIMP, Krita)", 145,
         Kind::Programs},
        {26, "HazirendToolButton", "Házirend: a polkit műveletek, és hogy ki futtathatja őket", 146,
         Kind::Programs},
        {27, "HelyiFelhToolButton", "Helyi felhasználók és csoportok", 147, Kind::Programs},
        {28, "CalcToolButton", "Számológép", 148, Kind::Programs},
        {30, "myRefreshToolButton", "Frissítés", 149, Kind::Refresh},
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
