#include "encryption/encryptionprompts.h"

namespace encryption {

QString EncryptionPrompts::noFilesSelected(bool english) {
    return english
               ? QStringLiteral("No files selected!\ror \rAccess denied")
               : QString::fromUtf8("Nincs file kiválasztva!\rvagy \rA hozzáféfés le van tiltva");
}

QString EncryptionPrompts::confirmation(int fileCount, bool english) {
    const QString warning =
        english ? QStringLiteral("Warning!\rBack up your files before encrypting,\rand don't "
                                 "forget the encryption key!")
                : QString::fromUtf8("Figyelem!\rA titkositás előtt készítsen biztonsági "
                                    "másolatot fájljairól,\rés ne felejtse el a titkosítási "
                                    "kulcsot!");
    const QString count =
        fileCount == 1 ? QStringLiteral("1 File") : QString::fromUtf8(" ∑ %1 Files").arg(fileCount);
    return QStringLiteral("\r") + warning + QStringLiteral("\r\r\t") + count;
}

QString EncryptionPrompts::stopWarning(bool english) {
    return english
               ? QStringLiteral("Warning!\rInterrupting the process may result file corruption!")
               : QString::fromUtf8(
                     "Figyelem!\rHa megszakítja a folyamatot az a fájlok sérüléséhez vezet!");
}

QString EncryptionPrompts::repeatLabel(bool english) {
    return english ? QStringLiteral("Repeat password:") : QString::fromUtf8("Jelszó ismét:");
}

QString EncryptionPrompts::passwordsDiffer(bool english) {
    return english ? QStringLiteral("The two passwords differ.\rType the same password in both "
                                    "fields.")
                   : QString::fromUtf8("A két jelszó eltér.\rMindkét mezőbe ugyanazt a jelszót "
                                       "írja.");
}

QString EncryptionPrompts::uncheckedQuestion(const QStringList& paths, bool english) {
    // The first names, so the box fits on the screen.
    constexpr qsizetype shown = 10;
    QString list = paths.mid(0, shown).join(QLatin1Char('\r'));
    if (paths.size() > shown) {
        list += english ? QStringLiteral("\r... and %1 more").arg(paths.size() - shown)
                        : QString::fromUtf8("\r... és még %1").arg(paths.size() - shown);
    }
    if (english) {
        return QStringLiteral("The password cannot be checked for these files: they carry no "
                              "password check (encrypted elsewhere, or copied by a tool that "
                              "dropped it). Decrypting with a wrong password garbles them.\r\r") +
               list +
               QStringLiteral("\r\rDecrypt them anyway?\rYes: decrypt them. No: skip them. "
                              "Cancel: decrypt nothing.");
    }
    return QString::fromUtf8("A jelszó nem ellenőrizhető ezeknél a fájloknál: nincs rajtuk "
                             "jelszó-ellenőrző (máshol titkosították, vagy egy másoló eszköz "
                             "elhagyta). Rossz jelszóval a visszafejtés tönkreteszi őket.\r\r") +
           list +
           QString::fromUtf8("\r\rMégis visszafejtsem őket?\rIgen: visszafejtés. Nem: "
                             "kihagyás. Mégse: semmit nem fejt vissza.");
}

QString EncryptionPrompts::uncheckedSkipped(bool english) {
    return english ? QStringLiteral("Not decrypted, because the password cannot be checked:")
                   : QString::fromUtf8("Nem lett visszafejtve, mert a jelszó nem ellenőrizhető:");
}

QString EncryptionPrompts::notFullyProtected(bool english) {
    return english ? QStringLiteral("Not fully protected: the encrypted format leaves part of "
                                    "these files readable (a file shorter than 16 bytes, or the "
                                    "byte after the last full 16-byte block):")
                   : QString::fromUtf8("Nem teljesen védett: a titkosított formátum ezeknek a "
                                       "fájloknak egy részét olvashatóan hagyja (16 bájtnál "
                                       "rövidebb fájl, vagy az utolsó teljes 16 bájtos blokk "
                                       "utáni bájt):");
}

} // namespace encryption
