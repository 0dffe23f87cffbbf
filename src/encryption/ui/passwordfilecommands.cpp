#include "encryption/ui/passwordfilecommands.h"

#include "encryption/passwordfile.h"
#include "platform/deadlinecall.h"
#include "platform/dialogs.h"
#include "platform/textdecoding.h"
#include "platform/texts.h"
#include "settings/languagetable.h"

#include <QFileInfo>
#include <QPointer>

namespace {
QString passwordFilter() {
    return platform::Texts::current().text("TEXT files (*.txt)");
}

void tellNotAnswering(platform::Dialogs& dialogs, const QString& path) {
    dialogs.message(platform::DeadlineCall::notAnsweringText(platform::DeadlineCall::driveOf(path),
                                                             platform::Texts::current().english()),
                    platform::MessageIcon::Warning, platform::Ok);
}
} // namespace

PasswordFileCommands::PasswordFileCommands(const LanguageTable& language,
                                           platform::Dialogs& dialogs)
    : language_(language), dialogs_(dialogs) {}

QString PasswordFileCommands::text(int line, const QString& builtIn) const {
    return language_.isLoaded() ? language_.text(line) : builtIn;
}

void PasswordFileCommands::save(QObject& owner, const QString& password,
                                const QString& folder) const {
    if (password.isEmpty()) {
        return;
    }
    const QString chosen = dialogs_.saveFileName(text(202, QStringLiteral("Jelszó mentése")),
                                                 folder, passwordFilter());
    if (chosen.isEmpty()) {
        return;
    }
    // The dialog asked about the name as typed; ".txt" is added after it, so a different
    // existing file would be replaced without a word. The file may be on a drive that does
    // not answer: it is looked at and written on workers, the question asked between them.
    const QString target = encryption::PasswordFile::fileNameFor(chosen);
    const QString replaceQuestion =
        target + QLatin1Char('\r') + text(100, LanguageTable::builtIn(100));
    platform::Dialogs& dialogs = dialogs_;
    const QPointer<QObject> window(&owner);
    platform::DeadlineCall::of(owner, QStringLiteral("save"))
        .start<bool>(
            target, [target] { return QFileInfo::exists(target); },
            [&dialogs, window, chosen, target, replaceQuestion,
             password](std::optional<bool> exists) {
                if (!exists) {
                    tellNotAnswering(dialogs, target);
                    return;
                }
                if ((*exists && dialogs.message(replaceQuestion, platform::MessageIcon::Warning,
                                                platform::Yes | platform::No) != platform::Yes) ||
                    !window) {
                    return;
                }
                platform::DeadlineCall::of(*window, QStringLiteral("save"))
                    .start<encryption::PasswordFile::Result>(
                        target,
                        [chosen, password] {
                            return encryption::PasswordFile::save(chosen, password);
                        },
                        [&dialogs, target](std::optional<encryption::PasswordFile::Result> result) {
                            if (!result) {
                                tellNotAnswering(dialogs, target);
                            } else if (!*result) {
                                dialogs.message(target + QLatin1Char('\r') + result->reason,
                                                platform::MessageIcon::Warning, platform::Ok);
                            }
                        });
            });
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
