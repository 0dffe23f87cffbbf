/*
 * Asks for an archive's password in a dialog and remembers what was typed under the archive's
 * name. askPassword() is a thin layer over askPasswordText() that drops the text.
 */
#include "archivefs/passwordquestion.h"

#include "archivefs/archivepasswords.h"

#include "platform/dialogs.h"
#include "platform/texts.h"

namespace archivefs {

QString passwordTitle(bool english) {
    return platform::Texts(english).text("Archive password");
}

QString passwordLabel(const QString& archive, bool wrongBefore, bool english) {
    const platform::Texts texts(english);
    const QString ask = texts.text("Password of %1:").arg(archive);
    return wrongBefore ? texts.text("The password is not right.") + QLatin1Char('\n') + ask : ask;
}

std::optional<QString> askPasswordText(platform::Dialogs& dialogs, const QString& archive,
                                       bool wrongBefore, bool english) {
    std::optional<QString> given =
        dialogs.inputPassword(passwordTitle(english), passwordLabel(archive, wrongBefore, english));
    // A cancelled dialog and an empty entry both count as no password: nothing is remembered, so a
    // password kept earlier is not overwritten here, and the caller gets nullopt.
    if (given && !given->isEmpty()) {
        ArchivePasswords::remember(archive, *given);
        return given;
    }
    return std::nullopt;
}

bool askPassword(platform::Dialogs& dialogs, const QString& archive, bool wrongBefore,
                 bool english) {
    return askPasswordText(dialogs, archive, wrongBefore, english).has_value();
}

} // namespace archivefs
