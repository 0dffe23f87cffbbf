#include "console/consoletexts.h"

#include "platform/formats.h"
#include "platform/systemerror.h"
#include "platform/texts.h"

namespace console {

namespace {

QString withReason(const QString& text, int error) {
    if (error == 0 || error == ENOENT) {
        return text;
    }
    return text + QLatin1Char('\n') + platform::systemErrorText(error);
}

} // namespace

QString ConsoleTexts::droppedLine(qint64 characters, qsizetype limit) const {
    const QString mib = QString::number(limit / (1024 * 1024));
    return platform::Texts(english_)
        .text("[... %1 characters of earlier output dropped: the last %2 MiB are kept ...]")
        .arg(platform::Formats::grouped(characters), mib);
}

QString ConsoleTexts::listUnreadable(const QString& name, const QString& reason) const {
    return name + QStringLiteral(": ") + reason;
}

QString ConsoleTexts::tooLarge(qint64 limit) const {
    return platform::Texts(english_)
        .text("the file is larger than %1 bytes")
        .arg(platform::Formats::grouped(limit));
}

QString ConsoleTexts::notText() const {
    return platform::Texts(english_).text("not a text file");
}

QString ConsoleTexts::notRegularFile() const {
    return platform::Texts(english_).text("not a regular file (a pipe, a device or a folder)");
}

QString ConsoleTexts::folderGone(const QString& folder, int error) const {
    return folder + QLatin1Char('\n') + platform::systemErrorText(error);
}

QString ConsoleTexts::toolNotInstalled(const QStringList& tried, int error) const {
    const QString list = tried.join(QStringLiteral("\n"));
    return withReason(
        platform::Texts(english_).text("None of these programs could be started:\n") + list, error);
}

QString ConsoleTexts::terminalNotInstalled(const QStringList& tried, int error) const {
    const QString list = tried.join(QStringLiteral(", "));
    return withReason(
        platform::Texts(english_).text("No terminal emulator could be started.\nTried: ") + list,
        error);
}

QString ConsoleTexts::programNotInstalled(const QString& program) const {
    return platform::Texts(english_).text("%1 is not installed.").arg(program);
}

} // namespace console
