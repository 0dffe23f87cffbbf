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

} // namespace encryption
