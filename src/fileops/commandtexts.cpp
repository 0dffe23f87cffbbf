#include "fileops/commandtexts.h"

namespace {

const QString cr = QStringLiteral("\r");

QString countLine(qsizetype n) {
    return QString::number(n) + QStringLiteral(" Object");
}

QString sumLine(qsizetype n) {
    return QStringLiteral("∑ ") + QString::number(n) + QStringLiteral(" Objects");
}

} // namespace

QString CommandTexts::copyTitle() const {
    return english_ ? QStringLiteral("Enable copying") : QStringLiteral("Másolás jóváhagyása");
}

QString CommandTexts::copyNothingSelected() const {
    return english_ ? QStringLiteral("Not file selected!\r\n")
                    : QStringLiteral("Nincs file kivalasztva!\r\n");
}

QString CommandTexts::moveQuestion() const {
    return english_ ? QStringLiteral("Are you sure you want to move?")
                    : QStringLiteral("Valóban áthelyezi?");
}

QString CommandTexts::nothingSelected() const {
    return english_ ? QStringLiteral("No files selected!")
                    : QStringLiteral("Nincs file kiválasztva!");
}

QString CommandTexts::deleteQuestion() const {
    return english_ ? QStringLiteral("Are you sure delete?") : QStringLiteral("Valóban törli?");
}

QString CommandTexts::newFolderTitle() const {
    return english_ ? QStringLiteral("Create new folder")
                    : QStringLiteral("Új könyvtár létehozása");
}

QString CommandTexts::workerRunning() const {
    return english_ ? QStringLiteral("The process is not finished yet,\rPlease close the running "
                                     "process!")
                    : QStringLiteral("A folyamat még fut\rkilépés előtt kérem zárja be!");
}

QString CommandTexts::copySummary(const QString& target, const QString& source,
                                  const QStringList& names) const {
    const QString targetLabel =
        english_ ? QStringLiteral("Destination:\r") : QStringLiteral("Cél:\r");
    const QString sourceLabel = english_ ? QStringLiteral("Source:") : QStringLiteral("Forrás:");
    const qsizetype n = names.size();
    QString body = targetLabel + target + cr + cr + sourceLabel + cr + source + names.value(0);
    if (n >= 2) {
        body += cr + source + names[1] + cr;
    }
    if (n < 3) {
        return cr + body + cr + cr + countLine(n);
    }
    return cr + body + cr + QStringLiteral("...") + cr + cr + sumLine(n);
}

QString CommandTexts::moveListing(const QString& label, const QStringList& names) {
    QString listing;
    for (qsizetype i = 0; i < names.size() && i < 9; ++i) {
        listing += cr + label + names[i];
    }
    const qsizetype n = names.size();
    if (n <= 9) {
        return cr + listing + cr + cr + countLine(n);
    }
    return cr + listing + cr + QStringLiteral("...") + cr + cr + sumLine(n);
}

QString CommandTexts::deleteListing(const QString& folder, const QStringList& names,
                                    int selectedRows) {
    QString listing;
    for (qsizetype i = 0; i < names.size() && i < 9; ++i) {
        listing += folder + names[i] + cr;
    }
    const qsizetype n = names.size();
    listing =
        cr + listing + cr + QStringLiteral("\t") + (selectedRows == 1 ? countLine(n) : sumLine(n));
    if (n > 9) {
        listing += cr + QStringLiteral("...");
    }
    return listing;
}

QString CommandTexts::invalidRenameName(const QString& name) const {
    return english_ ? QStringLiteral("The name \"%1\" is not valid: a name cannot contain \"/\".")
                          .arg(name)
                    : QStringLiteral("A(z) „%1” név érvénytelen: a név nem tartalmazhat „/” jelet.")
                          .arg(name);
}

QString CommandTexts::onlyExtensionQuestion(const QString& name) const {
    return english_ ? QStringLiteral("The new name \"%1\" is only an extension: the file loses its "
                                     "name and becomes hidden.\r\rRename it anyway?")
                          .arg(name)
                    : QStringLiteral("Az új név („%1”) csak kiterjesztés: a fájl elveszti a nevét, "
                                     "és rejtett lesz.\r\rMégis átnevezi?")
                          .arg(name);
}

QString CommandTexts::invalidName(const QString& name) {
    return QStringLiteral("Invalid name\r") + name;
}

QString CommandTexts::folderExists(const QString& path) {
    return QStringLiteral("Directory Exist: \r") + path;
}

bool CommandTexts::hasForbiddenCharacter(const QString& name) {
    static const QString forbidden = QStringLiteral("*?/\"<>|:");
    for (const QChar c : name) {
        if (forbidden.contains(c)) {
            return true;
        }
    }
    return false;
}
