#pragma once
#include <QString>
#include <optional>

class LanguageTable;
class QObject;

namespace platform {
class Dialogs;
}

// The Save and Load buttons beside a password field, shared by the encryption and zip
// windows: the file dialogs, the overwrite question and the error messages.
class PasswordFileCommands {
public:
    PasswordFileCommands(const LanguageTable& language, platform::Dialogs& dialogs);

    // Asks for a file name in folder and writes password there; nothing for an empty one.
    // The file is looked at and written on workers, for owner (the window of the button).
    void save(QObject& owner, const QString& password, const QString& folder) const;
    // Asks for a password file in folder; its password, or nothing when none was read.
    std::optional<QString> load(const QString& folder) const;

private:
    QString text(int line, const QString& builtIn) const;

    const LanguageTable& language_;
    platform::Dialogs& dialogs_;
};
