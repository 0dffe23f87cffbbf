#include "platform/recentlisting.h"

#include "platform/fileclipboard.h"
#include "platform/folderlisting.h"
#include "platform/ownfile.h"
#include "platform/textdecoding.h"

#include <QDir>
#include <QSet>
#include <QXmlStreamReader>

namespace platform {

QString RecentListing::bookmarkFile() {
    const QByteArray env = qgetenv("XDG_DATA_HOME");
    const QString dataHome = !env.isEmpty() && env.startsWith('/')
                                 ? fileNameFromBytes(env)
                                 : QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/recently-used.xbel");
}

std::vector<RecentFile> RecentListing::parse(const QByteArray& xbel) {
    std::vector<RecentFile> files;
    QSet<QString> seen;
    QXmlStreamReader xml(xbel);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement ||
            xml.name() != QLatin1String("bookmark")) {
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        const QByteArray href = attributes.value(QLatin1String("href")).toUtf8();
        if (!href.startsWith("file://")) {
            continue;
        }
        // Only this machine's files.
        const Path local = FileClipboard::pathOfUri(href);
        if (local.isEmpty()) {
            continue;
        }
        const QString path = local.toString();
        if (seen.contains(path)) {
            continue;
        }
        seen.insert(path);
        RecentFile file;
        file.path = path;
        for (const char* key : {"visited", "modified", "added"}) {
            const QDateTime t = QDateTime::fromString(
                attributes.value(QLatin1String(key)).toString(), Qt::ISODateWithMs);
            if (t.isValid() && (!file.used.isValid() || t > file.used)) {
                file.used = t;
            }
        }
        files.push_back(std::move(file));
    }
    return files;
}

std::vector<RecentFile> RecentListing::existing() {
    // The desktop's list, written by other programs: a few hundred kilobytes as a rule.
    const OwnFile::Result read = OwnFile::read(bookmarkFile(), MaxBookmarkFileSize);
    if (!read.ok()) {
        return {};
    }
    std::vector<RecentFile> files = parse(read.bytes);
    std::erase_if(files, [](const RecentFile& f) { return !FolderListing::exists(f.path); });
    return files;
}

} // namespace platform
