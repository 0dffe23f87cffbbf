#include "console/commandrules.h"

#include "platform/texts.h"

namespace console {

QString CommandRules::refusedWord(const QString& command) {
    for (const char* word : {"more", "cmd", "pause", "-t", "godmod"}) {
        QString text = QString::fromLatin1(word);
        if (command.contains(text, Qt::CaseInsensitive)) {
            return text;
        }
    }
    return {};
}

QString CommandRules::refusedMessage(const QString& word) {
    return platform::Texts::current().text("%1 out of order").arg(word.toUpper());
}

CommandRules::OwnWindow CommandRules::ownWindow(const QString& command) {
    if (command.contains(QLatin1String("ftp"), Qt::CaseInsensitive)) {
        return OwnWindow::Ftp;
    }
    if (command.contains(QLatin1String("diskpart"), Qt::CaseInsensitive)) {
        return OwnWindow::Diskpart;
    }
    return OwnWindow::None;
}

QStringList CommandRules::program(OwnWindow window) {
    switch (window) {
    case OwnWindow::Ftp:
        return {QStringLiteral("ftp")};
    case OwnWindow::Diskpart:
        return {QStringLiteral("cfdisk")};
    case OwnWindow::None:
        break;
    }
    return {};
}

} // namespace console
