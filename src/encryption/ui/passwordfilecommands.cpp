#include "encryption/ui/passwordfilecommands.h"

#include "encryption/passwordfile.h"
#include "platform/dialogs.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "settings/languagetable.h"

#include <QFileInfo>

namespace {
QString passwordFilter() {
    return platform::Texts::current().text("TEXT files (*.txt)");
}
} // namespace

PasswordFileCommands::PasswordFileCommands(const LanguageTable& language,
                                           platform::Dialogs& dialogs)
    : language_(language), dialogs_(dialogs) {}

QString PasswordFileCommands::text(int line, const QString& builtIn) const {
    return language_.isLoaded() ? language_.text(line) : builtIn;
}

void PasswordFileCommands::save(const QString& password, const QString& folder) const {
    if (password.isEmpty()) {
        return;
    }
    const QString chosen = dialogs_.saveFileName(text(202, QStringLiteral("Jelszó mentése")),
                                                 folder, passwordFilter());
    if (chosen.isEmpty()) {
        return;
    }
    // The dialog asked about the name as typed; ".txt" is added after it, so a different
    // existing file would be replaced without a word.
    const QString target = encryption::PasswordFile::fileNameFor(chosen);
    if (QFileInfo::exists(target) &&
        dialogs_.message(target + QLatin1Char('\r') + text(100, LanguageTable::builtIn(100)),
                         platform::MessageIcon::Warning,
                         platform::Yes | platform::No) != platform::Yes) {
        return;
    }
    const encryption::PasswordFile::Result result =
        encryption::PasswordFile::save(chosen, password);
    if (!result) {
        dialogs_.message(target + QLatin1Char('\r') + result.reason, platform::MessageIcon::Warning,
                         platform::Ok);
    }
}

std::optional<QString> PasswordFileCommands::load(const QString& folder) const {
    const QString chosen = dialogs_.openFileName(text(203, QStringLiteral("Jelszó betöltése")),
                                                 folder, passwordFilter());
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    const encryption::PasswordFile::Result result =
        encryption::PasswordFile::load(chosen, platform::decodeText);
    if (!result) {
        dialogs_.message(chosen + QLatin1Char('\r') + result.reason, platform::MessageIcon::Warning,
                         platform::Ok);
        return std::nullopt;
    }
    return result.password;
}
