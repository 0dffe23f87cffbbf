#include "platform/operationtexts.h"

#include <QHash>

namespace platform {

namespace {

const QHash<QString, QString>& hungarian() {
    static const QHash<QString, QString> table = {
        // Progress window.
        {QStringLiteral("Copying"), QStringLiteral("Másolás")},
        {QStringLiteral("Moving"), QStringLiteral("Áthelyezés")},
        {QStringLiteral("Deleting"), QStringLiteral("Törlés")},
        {QStringLiteral("Renaming"), QStringLiteral("Átnevezés")},
        {QStringLiteral("Copy"), QStringLiteral("Másolás")},
        {QStringLiteral("Move"), QStringLiteral("Áthelyezés")},
        {QStringLiteral("Delete"), QStringLiteral("Törlés")},
        {QStringLiteral("Rename"), QStringLiteral("Átnevezés")},
        {QStringLiteral("Cancel"), QStringLiteral("Mégsem")},
        {QStringLiteral("Cancelling..."), QStringLiteral("Leállítás...")},
        {QStringLiteral("%1 %2 of %3 items"), QStringLiteral("%1: %2 / %3 elem")},
        {QStringLiteral("%1 of %2"), QStringLiteral("%1 / %2")},
        // Conflict and merge questions.
        {QStringLiteral("%1: name conflict"), QStringLiteral("%1: névütközés")},
        {QStringLiteral("Do this for all conflicts"),
         QStringLiteral("Minden ütközésnél így legyen")},
        {QStringLiteral("\"%1\" would be copied onto itself."),
         QStringLiteral("„%1” önmagára másolódna.")},
        {QStringLiteral("The destination already contains an item named \"%1\"."),
         QStringLiteral("A célban már van „%1” nevű elem.")},
        {QStringLiteral("Source: %1\n%2"), QStringLiteral("Forrás: %1\n%2")},
        {QStringLiteral("Destination: %1\n%2"), QStringLiteral("Cél: %1\n%2")},
        {QStringLiteral("Replace"), QStringLiteral("Csere")},
        {QStringLiteral("Skip"), QStringLiteral("Kihagyás")},
        {QStringLiteral("Keep both"), QStringLiteral("Mindkettő marad")},
        {QStringLiteral("%1: merge folders"), QStringLiteral("%1: könyvtárak egyesítése")},
        {QStringLiteral("Do this for all folders"),
         QStringLiteral("Minden könyvtárnál így legyen")},
        {QStringLiteral("The destination already has a folder named \"%1\".\n"
                        "Merge the two folders? Files with the same name will be asked about."),
         QStringLiteral("A célban már van „%1” nevű könyvtár.\n"
                        "Egyesíti a két könyvtárat? Az azonos nevű fájlokról külön kérdez.")},
        {QStringLiteral("Merge"), QStringLiteral("Egyesítés")},
        // Permanent delete.
        {QStringLiteral("Delete permanently?"), QStringLiteral("Végleges törlés?")},
        {QStringLiteral("Do this for all items"), QStringLiteral("Minden elemnél így legyen")},
        {QStringLiteral("\"%1\" cannot be moved to the trash.\n%2\n\nDelete it permanently? "
                        "It cannot be restored."),
         QStringLiteral("„%1” nem kerülhet a lomtárba.\n%2\n\nVéglegesen törli? "
                        "Nem lehet visszaállítani.")},
        // Failure list.
        {QStringLiteral("%1: errors"), QStringLiteral("%1: hibák")},
        {QStringLiteral("1 item could not be processed:"),
         QStringLiteral("1 elemet nem sikerült feldolgozni:")},
        {QStringLiteral("%1 items could not be processed:"),
         QStringLiteral("%1 elemet nem sikerült feldolgozni:")},
        {QStringLiteral("Item"), QStringLiteral("Elem")},
        {QStringLiteral("Reason"), QStringLiteral("Hiba oka")},
        // The engine's own reasons and refusals.
        {QStringLiteral("The file changed while it was being moved."),
         QStringLiteral("A fájl megváltozott áthelyezés közben.")},
        {QStringLiteral("The folder contains itself."),
         QStringLiteral("A könyvtár önmagát tartalmazza.")},
        {QStringLiteral("A folder with this name already exists."),
         QStringLiteral("Már létezik ilyen nevű könyvtár.")},
        {QStringLiteral("The source and the destination are the same item."),
         QStringLiteral("A forrás és a cél ugyanaz az elem.")},
        {QStringLiteral("The name is not valid."), QStringLiteral("A név érvénytelen.")},
        {QStringLiteral("The item is in the trash already."),
         QStringLiteral("Az elem már a lomtárban van.")},
        {QStringLiteral("This item cannot go to the trash: its name is too long."),
         QStringLiteral("Ez az elem nem kerülhet a lomtárba: túl hosszú a neve.")},
        {QStringLiteral("Cannot copy \"%1\" into \"%2\": the destination folder is inside the "
                        "source folder."),
         QStringLiteral("„%1” nem másolható ide: „%2”, mert a célkönyvtár a forráskönyvtáron "
                        "belül van.")},
        {QStringLiteral("Cannot move \"%1\" into \"%2\": the destination folder is inside the "
                        "source folder."),
         QStringLiteral("„%1” nem helyezhető át ide: „%2”, mert a célkönyvtár a "
                        "forráskönyvtáron belül van.")},
        {QStringLiteral("Cannot move \"%1\": it is already in \"%2\"."),
         QStringLiteral("„%1” nem helyezhető át: már itt van: „%2”.")},
    };
    return table;
}

} // namespace

QString OperationTexts::text(const char* english) const {
    return translate(QString::fromUtf8(english));
}

QString OperationTexts::translate(const QString& english) const {
    if (english_) {
        return english;
    }
    return hungarian().value(english, english);
}

} // namespace platform
