#pragma once
// The password question of an archive: asked over the window through Dialogs; a password
// given is kept for the archive (ArchivePasswords) for the rest of the run.
#include <QString>
#include <optional>

namespace platform {
class Dialogs;
}

namespace archivefs {

// The question's title and label.
QString passwordTitle(bool english);
QString passwordLabel(const QString& archive, bool wrongBefore, bool english);

// Asks for the password of archive; true when one was given (it is remembered then).
bool askPassword(platform::Dialogs& dialogs, const QString& archive, bool wrongBefore,
                 bool english);
// The same, giving the password.
std::optional<QString> askPasswordText(platform::Dialogs& dialogs, const QString& archive,
                                       bool wrongBefore, bool english);

} // namespace archivefs
