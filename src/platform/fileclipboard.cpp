#include "platform/fileclipboard.h"

#include "platform/thumbnailcache.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

std::unique_ptr<QMimeData> fileMimeData(const std::vector<Path>& files, ClipboardAction action) {
    QByteArray uriList;
    QByteArray copied = action == ClipboardAction::Cut ? "cut" : "copy";
    QStringList paths;
    for (const Path& file : files) {
        const QByteArray uri = ThumbnailCache::uriOf(file);
        if (uri.isEmpty()) {
            continue;
        }
        uriList += uri + "\r\n";
        copied += '\n' + uri;
        paths << file.displayText();
    }
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"), uriList);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    data->setText(paths.join(QLatin1Char('\n')));
    return data;
}

void putFilesOnClipboard(const std::vector<Path>& files, ClipboardAction action) {
    QGuiApplication::clipboard()->setMimeData(fileMimeData(files, action).release());
}

} // namespace platform
