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
    return english_ ? QStringLiteral("[... %1 characters of earlier output dropped: the last %2 "
                                     "MiB are kept ...]")
                          .arg(platform::Formats::grouped(characters), mib)
                    : QString::fromUtf8("[... a korábbi kimenet %1 karaktere elhagyva: az utolsó "
                                        "%2 MiB marad meg ...]")
                          .arg(platform::Formats::grouped(characters), mib);
}

QString ConsoleTexts::listUnreadable(const QString& name, const QString& reason) const {
    return name + QStringLiteral(": ") + reason;
}

QString ConsoleTexts::tooLarge(qint64 limit) const {
    return english_ ? QStringLiteral("the file is larger than %1 bytes")
                          .arg(platform::Formats::grouped(limit))
                    : QString::fromUtf8("a fájl nagyobb %1 bájtnál")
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
        english_ ? QStringLiteral("None of these programs could be started:\n") + list
                 : QString::fromUtf8("A következő programok egyike sem indítható:\n") + list,
        error);
}

QString ConsoleTexts::terminalNotInstalled(const QStringList& tried, int error) const {
    const QString list = tried.join(QStringLiteral(", "));
    return withReason(english_
                          ? QStringLiteral("No terminal emulator could be started.\nTried: ") + list
                          : QString::fromUtf8("Nem indítható terminál.\nKipróbálva: ") + list,
                      error);
}

QString ConsoleTexts::programNotInstalled(const QString& program) const {
    return english_ ? QStringLiteral("%1 is not installed.").arg(program)
                    : QString::fromUtf8("A(z) %1 nincs telepítve.").arg(program);
}

} // namespace console
