#pragma once
#include "archive/zipfile.h"

#include <QString>
#include <functional>

// A zip file with a password. Its Deflate entries are encrypted on the way in when the password
// is not empty, and entries marked as encrypted are decrypted on the way out, by the
// handlers that creating the first object of this class installs for the whole process.
class TEncryptedZipFile : public archive::ZipFile {
public:
    using WarningHandler = std::function<void(const QString& text)>;

    explicit TEncryptedZipFile(const QString& APassword);

    const QString& Password() const { return password_; }
    void setPassword(const QString& password) { password_ = password; }

    // True when zipFile is a TEncryptedZipFile with a password that is not empty.
    static bool HasPassword(const archive::ZipFile* zipFile);

    // Receives the warnings of decryption ("Invalid password!", "No password!").
    void setWarningHandler(WarningHandler handler) { warning_ = std::move(handler); }
    const WarningHandler& warningHandler() const { return warning_; }

    // Installs the handlers once per process; creating an object does it too.
    static void registerHandlers();

protected:
    // Encrypted Deflate entries need their CRC before their data.
    bool needsCrcFirst(const archive::ZipHeader& header) const override;

private:
    QString password_;
    WarningHandler warning_;
};
