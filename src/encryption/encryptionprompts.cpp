#include "encryption/encryptionprompts.h"

#include "platform/texts.h"

namespace encryption {

QString EncryptionPrompts::noFilesSelected(bool english) {
    return platform::Texts(english).text("No files selected!\ror \rAccess denied");
}

QString EncryptionPrompts::confirmation(int fileCount, bool english) {
    const QString warning =
        platform::Texts(english).text("Warning!\rBack up your files before encrypting,\rand don't "
                                      "forget the encryption key!");
    const QString count = fileCount == 1
                              ? platform::Texts(english).text("1 File")
                              : platform::Texts(english).text(" ∑ %1 Files").arg(fileCount);
    return QStringLiteral("\r") + warning + QStringLiteral("\r\r\t") + count;
}

QString EncryptionPrompts::stopWarning(bool english) {
    return platform::Texts(english).text(
        "Warning!\rInterrupting the process may result file corruption!");
}

QString EncryptionPrompts::repeatLabel(bool english) {
    return platform::Texts(english).text("Repeat password:");
}

QString EncryptionPrompts::passwordsDiffer(bool english) {
    return platform::Texts(english).text(
        "The two passwords differ.\rType the same password in both "
        "fields.");
}

QString EncryptionPrompts::uncheckedQuestion(const QStringList& paths, bool english) {
    // The first names, so the box fits on the screen.
    constexpr qsizetype shown = 10;
    QString list = paths.mid(0, shown).join(QLatin1Char('\r'));
    const platform::Texts texts(english);
    if (paths.size() > shown) {
        list += texts.text("\r... and %1 more").arg(paths.size() - shown);
    }
    return texts
        .text("The password cannot be checked for these files: they carry no "
              "password check (encrypted elsewhere, or copied by a tool that "
              "dropped it). Decrypting with a wrong password garbles them.\r\r%1"
              "\r\rDecrypt them anyway?\rYes: decrypt them. No: skip them. "
              "Cancel: decrypt nothing.")
        .arg(list);
}

QString EncryptionPrompts::uncheckedSkipped(bool english) {
    return platform::Texts(english).text("Not decrypted, because the password cannot be checked:");
}

QString EncryptionPrompts::notFullyProtected(bool english) {
    return platform::Texts(english).text(
        "Not fully protected: the encrypted format leaves part of "
        "these files readable (a file shorter than 16 bytes, or the "
        "byte after the last full 16-byte block):");
}

} // namespace encryption
