#include "console/commandline.h"

#include "platform/folderlisting.h"
#include "platform/launcher.h"
#include "platform/systemerror.h"

namespace console {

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
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QString file = base + text;
    if (FolderListing::exists(file) && !FolderListing::isFolder(file)) {
        result.error = launcher.open(file, &result.errorText);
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
