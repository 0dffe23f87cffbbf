#include "console/commandline.h"

#include "platform/folderlisting.h"
#include "platform/launcher.h"
#include "platform/systemerror.h"

#include <QStandardPaths>

namespace console {

QString CommandLine::folderFileOf(const QString& text, const QString& folder) {
    using platform::FolderListing;
    // Only a plain name: "./build.sh" or "sub/x" is for the shell, as in a terminal.
    if (text.contains(QLatin1Char('/'))) {
        return {};
    }
    // A command found on PATH wins over a file that a folder from an archive, a stick or a
    // clone may have planted under its name ("ls", "make", "git").
    const QString program = text.section(QLatin1Char(' '), 0, 0);
    if (!program.isEmpty() && !QStandardPaths::findExecutable(program).isEmpty()) {
        return {};
    }
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QString file = base + text;
    if (!FolderListing::exists(file) || FolderListing::isFolder(file)) {
        return {};
    }
    return file;
}

CommandLine::Result CommandLine::run(const QString& text, const QString& folder,
                                     platform::Launcher& launcher) {
    using platform::FolderListing;
    Result result;
    if (text.trimmed().isEmpty()) {
        return result;
    }
    if (!FolderListing::isFolder(folder)) {
        result.kind = Result::Kind::FolderGone;
        result.error = ENOENT;
        return result;
    }
    if (const QString file = folderFileOf(text, folder); !file.isEmpty()) {
        // Opened with its application: a file of the folder is never started by being typed.
        result.error = launcher.openWithApplication(file, &result.errorText);
        result.kind = result.error == 0 ? Result::Kind::Opened : Result::Kind::Failed;
        return result;
    }
    result.error =
        launcher.startCommand({QStringLiteral("/bin/sh"), QStringLiteral("-c"), text}, folder);
    if (result.error != 0) {
        result.kind = Result::Kind::Failed;
        result.errorText = platform::systemErrorText(result.error);
    } else {
        result.kind = Result::Kind::Started;
    }
    return result;
}

} // namespace console
