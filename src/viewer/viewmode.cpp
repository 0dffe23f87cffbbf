#include "viewer/viewmode.h"

namespace viewer {

const QStringList& pictureExtensions() {
    static const QStringList list = {
        QStringLiteral(".bmp"),  QStringLiteral(".ico"), QStringLiteral(".jpg"),
        QStringLiteral(".gif"),  QStringLiteral(".png"), QStringLiteral(".emf"),
        QStringLiteral(".wmf"),  QStringLiteral(".tif"), QStringLiteral(".tiff"),
        QStringLiteral(".jpeg"), QStringLiteral(".raw"), QStringLiteral(".psp"),
        QStringLiteral(".tga"),  QStringLiteral(".webp")};
    return list;
}

const QStringList& textExtensions() {
    static const QStringList list = {
        QStringLiteral(".txt"),   QStringLiteral(".pas"),        QStringLiteral(".log"),
        QStringLiteral(".ini"),   QStringLiteral(".rtf"),        QStringLiteral(".php"),
        QStringLiteral(".bat"),   QStringLiteral(".dfm"),        QStringLiteral(".dpr"),
        QStringLiteral(".dproj"), QStringLiteral(".c"),          QStringLiteral(".css"),
        QStringLiteral(".html"),  QStringLiteral(".htm"),        QStringLiteral(".js"),
        QStringLiteral(".local"), QStringLiteral(".identcache"), QStringLiteral(".stat"),
        QStringLiteral(".flame"), QStringLiteral(".asc"),        QStringLiteral(".aposcript"),
        QStringLiteral(".dat")};
    return list;
}

QString extensionOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash) {
        return QString();
    }
    return path.mid(dot);
}

ViewMode modeForPath(const QString& path) {
    const QString extension = extensionOf(path);
    if (extension.isEmpty()) {
        return ViewMode::Hex;
    }
    if (pictureExtensions().contains(extension, Qt::CaseInsensitive)) {
        return ViewMode::Picture;
    }
    if (textExtensions().contains(extension, Qt::CaseInsensitive)) {
        return ViewMode::Text;
    }
    return ViewMode::Hex;
}

} // namespace viewer
