/*
 * Holds the English and Hungarian forms of the program's texts as a constant array and hands it
 * out as a read-only view. Nothing is searched here: Texts builds a hash from the rows the first
 * time a text is looked up, with the English form, plus the context if there is one, as the key.
 * The order of rows therefore has no effect on lookups unless two rows share a key, in which case
 * the later one wins. An English form changed here must be changed in the same way where it is
 * looked up, or the lookup misses and English is shown.
 */
#include "platform/texttable.h"

// Rows: {English, Hungarian} or {English, Hungarian, context}. "%1" and its kin stand where
// the caller puts names and numbers, as many in both forms; "\r" and "\n" break lines in
// message boxes. Keep each part's rows together, under its heading.

namespace platform {

namespace {

// The English form is matched exactly, with its case, punctuation, line breaks and outer spaces:
// "(not responding)" and " (not responding)" are two keys and need two rows. Adjacent literals are
// joined by the compiler, so a long text may be split over lines, but a comma lost between the two
// forms would merge them into one string. Markers are filled by number, so a translation may move
// them: with "Copy", 3 and 10, "%1 %2 of %3 items" reads "Copy 3 of 10 items". Rows such as "1
// File" hold the number themselves and take no argument. In the picture filter row, ";;" separates
// the filters of a Qt file dialog, so both forms need the same separators and patterns. The text
// must stay UTF-8, as Texts decodes it so.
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
    {"Unzipping", "Kicsomagolás"},
    {"Copy", "Másolás"},
    {"Move", "Áthelyezés"},
    {"Delete", "Törlés"},
    {"Rename", "Átnevezés"},
    {"Unzip", "Kicsomagolás"},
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
    // ---- Zip archives: reasons and the failure box.
    {"No password!", "Nincs jelszó!"},
    {"The encryption header is missing", "Hiányzik a titkosítás fejléce"},
    {"Invalid password!", "Hibás jelszó!"},
    {"Seek before the start of the data", "Pozicionálás az adatok eleje elé"},
    {"Cannot start the compression", "A tömörítés nem indítható"},
    {"Compression failed", "A tömörítés nem sikerült"},
    {"Cannot create the folder \"%1\"", "Nem hozható létre a könyvtár: „%1”"},
    {"Cannot open the folder \"%1\"", "Nem nyitható meg a könyvtár: „%1”"},
    {"Cannot open \"%1\"", "Nem nyitható meg: „%1”"},
    {"\"%1\" is not a file", "„%1” nem fájl"},
    {"Cannot write \"%1\"", "Nem írható: „%1”"},
    {"Cannot read \"%1\"", "Nem olvasható: „%1”"},
    {"Cannot seek in \"%1\"", "Nem lehet pozicionálni: „%1”"},
    {"Cannot start the decompression", "A kibontás nem indítható"},
    {"Unexpected end of compressed data", "A tömörített adat váratlanul véget ért"},
    {"Invalid compressed data", "Hibás tömörített adat"},
    {"Cannot create \"%1\"", "Nem hozható létre: „%1”"},
    {"Unexpected end of data", "Az adat váratlanul véget ért"},
    {"Invalid Stream operation!", "Érvénytelen adatfolyam-művelet!"},
    {"AES-encrypted entries are not supported", "Az AES-sel titkosított elemek nem támogatottak"},
    {"Unsupported compression method %1", "Nem támogatott tömörítési mód: %1"},
    {"The zip archive is not open for reading", "A zip archívum nincs olvasásra megnyitva"},
    {"The zip archive is not open for writing", "A zip archívum nincs írásra megnyitva"},
    {"\"%1\" changed while it was being packed", "„%1” megváltozott tömörítés közben"},
    {"Unsupported encryption method", "Nem támogatott titkosítási mód"},
    {"%1: the data is larger than the archive says",
     "%1: az adat nagyobb, mint amit az archívum jelez"},
    {"%1: the data is smaller than the archive says",
     "%1: az adat kisebb, mint amit az archívum jelez"},
    {"%1: CRC error, the data is damaged", "%1: CRC-hiba, az adat sérült"},
    {"\"%1\" already exists", "„%1” már létezik"},
    {"Not a zip archive", "Nem zip archívum"},
    {"The zip archive is damaged: its central directory is not valid",
     "A zip archívum sérült: a központi könyvtára érvénytelen"},
    {"Zip archives split into several parts are not supported",
     "A több részre bontott zip archívumok nem támogatottak"},
    {"The zip archive is damaged: \"%1\" has no local header",
     "A zip archívum sérült: „%1” elemnek nincs helyi fejléce"},
    {"The zip archive is not valid: the data of \"%1\" overlaps the next entry",
     "A zip archívum érvénytelen: „%1” adata átfedi a következő elemet"},
    {"The zip archive is truncated: the data of \"%1\" is incomplete",
     "A zip archívum csonka: „%1” adata hiányos"},
    {"The zip archive is not valid: the entries \"%1\" and \"%2\" overlap",
     "A zip archívum érvénytelen: „%1” és „%2” elem átfedi egymást"},
    {"Not everything was done:", "Nem sikerült minden:"},
    {"\r... and %1 more", "\r... és még %1"},
    {"Cannot read the folder \"%1\"", "Nem olvasható a könyvtár: „%1”"},
    {"the archive being written", "az éppen írt archívum"},
    {"a symbolic link, not followed", "szimbolikus hivatkozás, nem követi"},
    {"not a regular file", "nem közönséges fájl"},
    {": not extracted, it would be written outside the target folder (absolute name, \"..\" part "
     "or link)",
     ": nincs kibontva, a célkönyvtáron kívülre íródna (abszolút név, „..” rész vagy hivatkozás)"},
    {"The name of \"%1\" is too long for a zip archive",
     "„%1” neve túl hosszú egy zip archívumhoz"},
    {"\"%1\" grew beyond 4 GiB while it was being packed", "„%1” 4 GiB fölé nőtt tömörítés közben"},
    // ---- File encryption: why a file was left unchanged.
    {"%1: %2. The file was left unchanged.", "%1: %2. A fájl változatlan maradt."},
    {"Not a regular file. The file was left unchanged.",
     "Nem közönséges fájl. A fájl változatlan maradt."},
    {"The file has several hard links. The file was left unchanged.",
     "A fájlnak több merev hivatkozása van. A fájl változatlan maradt."},
    {"The file was replaced meanwhile. It was left unchanged.",
     "A fájlt időközben lecserélték. Változatlan maradt."},
    {"The password does not match the one the file was encrypted with. The file was left "
     "unchanged.",
     "A jelszó nem egyezik azzal, amellyel a fájlt titkosították. A fájl változatlan maradt."},
    {"The file's password check cannot be read. The file was left unchanged.",
     "A fájl jelszó-ellenőrzője nem olvasható. A fájl változatlan maradt."},
    {"The file has no password check, so the password cannot be checked. The file was left "
     "unchanged.",
     "A fájlon nincs jelszó-ellenőrző, így a jelszó nem ellenőrizhető. A fájl változatlan maradt."},
    {"Stopped. The file was left unchanged.", "Leállítva. A fájl változatlan maradt."},
    {"The file was changed by another program meanwhile. The file was left unchanged.",
     "Egy másik program időközben módosította a fájlt. A fájl változatlan maradt."},
    {"The file is open for writing in another program, whose writes would be lost. The file was "
     "left unchanged.",
     "A fájlt egy másik program írásra nyitva tartja, és amit ír, elveszne. A fájl változatlan "
     "maradt."},
    {"Cannot read the file's password check", "A fájl jelszó-ellenőrzője nem olvasható"},
    {"Cannot create a temporary file in the folder",
     "Nem hozható létre átmeneti fájl a könyvtárban"},
    {"Not enough free space in the folder for a temporary copy",
     "Nincs elég szabad hely a könyvtárban egy átmeneti másolathoz"},
    {"Cannot write a temporary file in the folder", "Nem írható átmeneti fájl a könyvtárban"},
    {"Read error", "Olvasási hiba"},
    {"Write error", "Írási hiba"},
    {"Cannot keep the file's owner", "A fájl tulajdonosa nem tartható meg"},
    {"Cannot keep the file's permissions", "A fájl jogosultságai nem tarthatók meg"},
    {"Cannot keep the file's attributes", "A fájl attribútumai nem tarthatók meg"},
    {"Cannot make the password check", "A jelszó-ellenőrző nem készíthető el"},
    {"Cannot store the password check", "A jelszó-ellenőrző nem tárolható"},
    {"Cannot remove the password check", "A jelszó-ellenőrző nem távolítható el"},
    {"Cannot replace the file", "A fájl nem cserélhető le"},
    // ---- File encryption: the window's questions and notes.
    {"No files selected!\ror \rAccess denied",
     "Nincs file kiválasztva!\rvagy \rA hozzáféfés le van tiltva"},
    {"Warning!\rBack up your files before encrypting,\rand don't forget the encryption key!",
     "Figyelem!\rA titkositás előtt készítsen biztonsági másolatot fájljairól,\rés ne felejtse el "
     "a titkosítási kulcsot!"},
    {"Warning!\rInterrupting the process may result file corruption!",
     "Figyelem!\rHa megszakítja a folyamatot az a fájlok sérüléséhez vezet!"},
    {"Repeat password:", "Jelszó ismét:"},
    {"The two passwords differ.\rType the same password in both fields.",
     "A két jelszó eltér.\rMindkét mezőbe ugyanazt a jelszót írja."},
    {"Not decrypted, because the password cannot be checked:",
     "Nem lett visszafejtve, mert a jelszó nem ellenőrizhető:"},
    {"Not fully protected: the encrypted format leaves part of these files readable (a file "
     "shorter than 16 bytes, or the byte after the last full 16-byte block):",
     "Nem teljesen védett: a titkosított formátum ezeknek a fájloknak egy részét olvashatóan "
     "hagyja (16 bájtnál rövidebb fájl, vagy az utolsó teljes 16 bájtos blokk utáni bájt):"},
    {"1 File", "1 fájl"},
    {" ∑ %1 Files", " ∑ %1 fájl"},
    {"The password cannot be checked for these files: they carry no password check (encrypted "
     "elsewhere, or copied by a tool that dropped it). Decrypting with a wrong password garbles "
     "them.\r\r%1\r\rDecrypt them anyway?\rYes: decrypt them. No: skip them. Cancel: decrypt "
     "nothing.",
     "A jelszó nem ellenőrizhető ezeknél a fájloknál: nincs rajtuk jelszó-ellenőrző (máshol "
     "titkosították, vagy egy másoló eszköz elhagyta). Rossz jelszóval a visszafejtés tönkreteszi "
     "őket.\r\r%1\r\rMégis visszafejtsem őket?\rIgen: visszafejtés. Nem: kihagyás. Mégse: semmit "
     "nem fejt vissza."},
    // ---- Checksum files: the window and its reasons.
    {"Not a regular file: a pipe, socket or device has no content to sum.",
     "Nem közönséges fájl: egy csővezetéknek, socketnek vagy eszköznek nincs összegezhető "
     "tartalma."},
    {"The file is open for writing in another program.",
     "A fájlt egy másik program írásra nyitva tartja."},
    {" Working...", " Dolgozom..."},
    // ---- Viewer: menus, captions, messages.
    {"Text", "Szöveg", "viewer menu"},
    {"Save Picture(s)", "Kép(ek) mentése"},
    {"Save All Icons", "Minden ikon mentése"},
    {"Save ONE Icon", "EGY ikon mentése"},
    {"Save All BMP", "Minden BMP mentése"},
    {"Save One BMP", "Egy BMP mentése"},
    {"I Cant open this file: \r", "Nem tudom megnyitni ezt a fájlt: \r"},
    {"Sould I try to open it with the default program?",
     "Megpróbáljam megnyitni az alapértelmezett programmal?"},
    {"Too large for the text view: shown in hex", "Túl nagy a szöveges nézethez: hexában látható"},
    {"File not Found", "A fájl nem található"},
    {"Lister - [%1]   FileSize: %2 bytes, number of rows: %3",
     "Nézőke - [%1]   FileMéret: %2 bájt,  sorok száma:%3"},
    {"Icon %1", "Ikon %1"},
    {"%1 icons found", "%1 ikon található"},
    {"All (*.bmp *.ico);;Bitmaps (*.bmp);;Icons (*.ico)",
     "Mind (*.bmp *.ico);;Bitképek (*.bmp);;Ikonok (*.ico)"},
    {"Error- icon %1  ... %2: %3", "Hiba- ikon %1  ... %2: %3"},
    {"Not a regular file: FIFOs, sockets and devices are not viewed",
     "Nem közönséges fájl: csővezeték, socket és eszköz nem nézhető meg"},
    {" Image Size: (%1 x %2) px FileSize: %3 bytes   ",
     " Képméret: (%1 x %2) px Fájlméret: %3 bájt   "},
    {"Name", "Név"},
    {"Link to a folder", "Mappára mutató hivatkozás"},
    {"Link", "Hivatkozás"},
    {"Folder", "Mappa"},
    {"File", "Fájl"},
    {"Type", "Típus"},
    {"Location", "Hely"},
    {"Modified", "Módosítva"},
    {"Permissions", "Jogosultságok"},
    {"Owner", "Tulajdonos"},
    // ---- Settings: the style list's entry after the forty styles.
    {"The desktop's own look", "Az asztal saját megjelenése"},
    // ---- Panels and drives.
    {"The drive does not answer: %1\r\nNothing was done; try again when it answers.",
     "A meghajtó nem válaszol: %1\r\nNem történt semmi; próbáld újra, ha már válaszol."},
    {"(not responding)", "(nem válaszol)"},
    {" (not responding)", " (nem válaszol)"},
    // ---- Clipboard, drag and drop.
    {"The list of files is too large (%1 bytes).", "A fájlok listája túl nagy (%1 bájt)."},
};

} // namespace

// Returns a view, not a copy. The array has static storage, so the span and the strings it leads
// to stay valid for the whole run and the caller frees nothing.
std::span<const TextPair> textTable() {
    // The span takes its length from the array type, so a new row is picked up without a count or
    // an end marker to maintain.
    return rows;
}

} // namespace platform
