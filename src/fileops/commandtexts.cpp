#include "fileops/commandtexts.h"

#include "platform/texts.h"

namespace {

const QString cr = QStringLiteral("\r");

QString countLine(const platform::Texts& texts, qsizetype n) {
    return texts.text("%1 Object").arg(n);
}

QString sumLine(const platform::Texts& texts, qsizetype n) {
    return texts.text("∑ %1 Objects").arg(n);
}

} // namespace

QString CommandTexts::copyTitle() const {
    return platform::Texts(english_).text("Enable copying");
}

QString CommandTexts::copyNothingSelected() const {
    return platform::Texts(english_).text("Not file selected!\r\n");
}

QString CommandTexts::moveQuestion() const {
    return platform::Texts(english_).text("Are you sure you want to move?");
}

QString CommandTexts::nothingSelected() const {
    return platform::Texts(english_).text("No files selected!");
}

QString CommandTexts::deleteQuestion() const {
    return platform::Texts(english_).text("Are you sure delete?");
}

QString CommandTexts::newFolderTitle() const {
    return platform::Texts(english_).text("Create new folder");
}

QString CommandTexts::workerRunning() const {
    return platform::Texts(english_).text(
        "The process is not finished yet,\rPlease close the running "
        "process!");
}

QString CommandTexts::copySummary(const QString& target, const QString& source,
                                  const QStringList& names) const {
    const platform::Texts texts(english_);
    const QString targetLabel = platform::Texts(english_).text("Destination:\r");
    const QString sourceLabel = platform::Texts(english_).text("Source:");
    const qsizetype n = names.size();
    QString body = targetLabel + target + cr + cr + sourceLabel + cr + source + names.value(0);
    if (n >= 2) {
        body += cr + source + names[1] + cr;
    }
    if (n < 3) {
        return cr + body + cr + cr + countLine(texts, n);
    }
    return cr + body + cr + QStringLiteral("...") + cr + cr + sumLine(texts, n);
}

QString CommandTexts::moveListing(const QString& label, const QStringList& names) const {
    const platform::Texts texts(english_);
    QString listing;
    for (qsizetype i = 0; i < names.size() && i < 9; ++i) {
        listing += cr + label + names[i];
    }
    const qsizetype n = names.size();
    if (n <= 9) {
        return cr + listing + cr + cr + countLine(texts, n);
    }
    return cr + listing + cr + QStringLiteral("...") + cr + cr + sumLine(texts, n);
}

QString CommandTexts::deleteListing(const QString& folder, const QStringList& names,
                                    int selectedRows) const {
    const platform::Texts texts(english_);
    QString listing;
    for (qsizetype i = 0; i < names.size() && i < 9; ++i) {
        listing += folder + names[i] + cr;
    }
    const qsizetype n = names.size();
    listing = cr + listing + cr + QStringLiteral("\t") +
              (selectedRows == 1 ? countLine(texts, n) : sumLine(texts, n));
    if (n > 9) {
        listing += cr + QStringLiteral("...");
    }
    return listing;
}

QString CommandTexts::invalidRenameName(const QString& name) const {
    return platform::Texts(english_)
        .text("The name \"%1\" is not valid: a name cannot contain \"/\".")
        .arg(name);
}

QString CommandTexts::onlyExtensionQuestion(const QString& name) const {
    return platform::Texts(english_)
        .text("The new name \"%1\" is only an extension: the file loses its name and becomes "
              "hidden.\r\rRename it anyway?")
        .arg(name);
}

QString CommandTexts::invalidName(const QString& name) const {
    return platform::Texts(english_).text("Invalid name\r") + name;
}

QString CommandTexts::folderExists(const QString& path) const {
    return platform::Texts(english_).text("Directory Exist: \r") + path;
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
