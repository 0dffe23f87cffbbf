#include "platform/texttable.h"

// Rows: {English, Hungarian} or {English, Hungarian, context}. "%1" and its kin stand where
// the caller puts names and numbers, as many in both forms; "\r" and "\n" break lines in
// message boxes. Keep each part's rows together, under its heading.

namespace platform {

namespace {

const TextPair rows[] = {
    // ---- Sizes (Texts::size).
    {"%1 byte", "%1 bájt"},
    {"%1 bytes", "%1 bájt"},
    // ---- File operation engine: progress, questions, failure list, its own reasons.
    // Progress window.
    {"Copying", "Másolás"},
    {"Moving", "Áthelyezés"},
    {"Deleting", "Törlés"},
    {"Renaming", "Átnevezés"},
    {"Copy", "Másolás"},
    {"Move", "Áthelyezés"},
    {"Delete", "Törlés"},
    {"Rename", "Átnevezés"},
    {"Cancel", "Mégsem"},
    {"Cancelling...", "Leállítás..."},
    {"%1 %2 of %3 items", "%1: %2 / %3 elem"},
    {"%1 of %2", "%1 / %2"},
    // Conflict and merge questions.
    {"%1: name conflict", "%1: névütközés"},
    {"Do this for all conflicts", "Minden ütközésnél így legyen"},
    {"\"%1\" would be copied onto itself.", "„%1” önmagára másolódna."},
    {"The destination already contains an item named \"%1\".", "A célban már van „%1” nevű elem."},
    {"Source: %1\n%2", "Forrás: %1\n%2"},
    {"Destination: %1\n%2", "Cél: %1\n%2"},
    {"Replace", "Csere"},
    {"Skip", "Kihagyás"},
    {"Keep both", "Mindkettő marad"},
    {"%1: merge folders", "%1: könyvtárak egyesítése"},
    {"Do this for all folders", "Minden könyvtárnál így legyen"},
    {"The destination already has a folder named \"%1\".\n"
     "Merge the two folders? Files with the same name will be asked about.",
     "A célban már van „%1” nevű könyvtár.\n"
     "Egyesíti a két könyvtárat? Az azonos nevű fájlokról külön kérdez."},
    {"Merge", "Egyesítés"},
    // Permanent delete.
    {"Delete permanently?", "Végleges törlés?"},
    {"Do this for all items", "Minden elemnél így legyen"},
    {"\"%1\" cannot be moved to the trash.\n%2\n\nDelete it permanently? "
     "It cannot be restored.",
     "„%1” nem kerülhet a lomtárba.\n%2\n\nVéglegesen törli? "
     "Nem lehet visszaállítani."},
    // Failure list.
    {"%1: errors", "%1: hibák"},
    {"1 item could not be processed:", "1 elemet nem sikerült feldolgozni:"},
    {"%1 items could not be processed:", "%1 elemet nem sikerült feldolgozni:"},
    {"Item", "Elem"},
    {"Reason", "Hiba oka"},
    // The engine's own reasons and refusals.
    {"The file changed while it was being moved.", "A fájl megváltozott áthelyezés közben."},
    {"The folder contains itself.", "A könyvtár önmagát tartalmazza."},
    {"A folder with this name already exists.", "Már létezik ilyen nevű könyvtár."},
    {"The source and the destination are the same item.", "A forrás és a cél ugyanaz az elem."},
    {"The name is not valid.", "A név érvénytelen."},
    {"The item is in the trash already.", "Az elem már a lomtárban van."},
    {"This item cannot go to the trash: its name is too long.",
     "Ez az elem nem kerülhet a lomtárba: túl hosszú a neve."},
    {"Cannot copy \"%1\" into \"%2\": the destination folder is inside the "
     "source folder.",
     "„%1” nem másolható ide: „%2”, mert a célkönyvtár a forráskönyvtáron "
     "belül van."},
    {"Cannot move \"%1\" into \"%2\": the destination folder is inside the "
     "source folder.",
     "„%1” nem helyezhető át ide: „%2”, mert a célkönyvtár a "
     "forráskönyvtáron belül van."},
    {"Cannot move \"%1\": it is already in \"%2\".", "„%1” nem helyezhető át: már itt van: „%2”."},
    // ---- Console: why a command list was not read.
    {"not a regular file (a pipe, a device or a folder)",
     "nem közönséges fájl (cső, eszköz vagy mappa)"},
};

} // namespace

std::span<const TextPair> textTable() {
    return rows;
}

} // namespace platform
