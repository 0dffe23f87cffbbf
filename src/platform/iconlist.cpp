#include "platform/iconlist.h"

#include "platform/globpattern.h"
#include "platform/ownfile.h"
#include "platform/workerthreads.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSet>
#include <QStandardPaths>
#include <QStyle>

#include <algorithm>

namespace platform {

namespace {

const QColor outline(0x50, 0x50, 0x50);
const QColor folderFill(0xE8, 0xB8, 0x4A);
const QColor folderEdge(0xA0, 0x78, 0x20);

using Painter = void (*)(QPainter&);

// Paints into a 16-unit square; the painter is scaled for larger sizes.
QIcon drawnIcon(Painter paint) {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0);
        paint(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void paintTriangle(QPainter& p, bool up) {
    QPainterPath path;
    if (up) {
        path.moveTo(8, 4);
        path.lineTo(13, 11);
        path.lineTo(3, 11);
    } else {
        path.moveTo(3, 5);
        path.lineTo(13, 5);
        path.lineTo(8, 12);
    }
    path.closeSubpath();
    p.fillPath(path, outline);
}

void paintFolder(QPainter& p) {
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(6.5, 3.5);
    path.lineTo(7.5, 5.0);
    path.lineTo(14.5, 5.0);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.setPen(QPen(folderEdge, 1.0));
    p.setBrush(folderFill);
    p.drawPath(path);
}

void paintSortUp(QPainter& p) {
    paintTriangle(p, true);
}

void paintSortDown(QPainter& p) {
    paintTriangle(p, false);
}

void paintParentFolder(QPainter& p) {
    paintFolder(p);
    // An arrow pointing up: the way out of this folder.
    QPainterPath head;
    head.moveTo(8, 6);
    head.lineTo(11.5, 9.5);
    head.lineTo(4.5, 9.5);
    head.closeSubpath();
    p.fillPath(head, outline);
    p.fillRect(QRectF(7, 9.5, 2, 3), outline);
}

void paintLinkFolder(QPainter& p) {
    paintFolder(p);
    // The link emblem: a white box with a bent arrow in the lower left corner.
    p.setPen(QPen(outline, 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 8.5, 7, 7));
    QPainterPath arrow;
    arrow.moveTo(2.5, 14.0);
    arrow.quadTo(2.5, 11.0, 5.5, 11.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(outline, 1.2));
    p.drawPath(arrow);
    QPainterPath head;
    head.moveTo(6.8, 11.0);
    head.lineTo(4.8, 9.2);
    head.lineTo(4.8, 12.8);
    head.closeSubpath();
    p.fillPath(head, outline);
}

void paintFontFile(QPainter& p) {
    // A page with a folded corner and a letter on it.
    QPainterPath page;
    page.moveTo(2.5, 0.5);
    page.lineTo(10.5, 0.5);
    page.lineTo(13.5, 3.5);
    page.lineTo(13.5, 15.5);
    page.lineTo(2.5, 15.5);
    page.closeSubpath();
    p.setPen(QPen(outline, 1.0));
    p.setBrush(Qt::white);
    p.drawPath(page);
    QPainterPath letter;
    letter.moveTo(4.5, 13.5);
    letter.lineTo(8.0, 4.0);
    letter.lineTo(11.5, 13.5);
    letter.moveTo(5.8, 10.2);
    letter.lineTo(10.2, 10.2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xB0, 0x20, 0x20), 1.6));
    p.drawPath(letter);
}

QIcon themeIconOr(const char* name, QStyle::StandardPixmap fallback) {
    const QString iconName = QString::fromLatin1(name);
    if (QIcon::hasThemeIcon(iconName)) {
        return QIcon::fromTheme(iconName);
    }
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return app->style()->standardIcon(fallback);
    }
    return QIcon();
}

// Without a desktop's platform theme (other desktops, the offscreen platform) Qt knows neither
// a theme nor where themes live.
void ensureIconTheme() {
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor")) {
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList found =
            QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                      QStandardPaths::LocateDirectory);
        for (const QString& dir : found) {
            if (!paths.contains(dir)) {
                paths << dir;
            }
        }
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    if (QIcon::fallbackThemeName().isEmpty()) {
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    }
}

// The patterns of the MIME database that a name can match beyond its last extension. A name
// that matches none of them gets its type from the plain "*.ext" patterns alone, so its
// extension decides its type. Read from the database's globs2 files (QMimeType would parse
// one XML file per type, a tenth of a second); without them no name is typed by extension.
class NamePatterns {
public:
    NamePatterns() {
        const QStringList files = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                            QStringLiteral("mime/globs2"));
        // The database's files repeat a pattern once per type and weight.
        QSet<QString> wildcards;
        for (const QString& path : files) {
            // The shared database's file is some hundred kilobytes.
            const OwnFile::Result read = OwnFile::read(path, 16 * 1024 * 1024);
            if (!read.ok()) {
                continue;
            }
            known_ = true;
            for (const QByteArray& line : read.bytes.split('\n')) {
                // weight:type:pattern[:flags]
                const QList<QByteArray> fields = line.trimmed().split(':');
                if (fields.size() < 3 || fields[0].startsWith('#')) {
                    continue;
                }
                add(QString::fromUtf8(fields[2]), wildcards);
            }
        }
        for (const QString& pattern : std::as_const(wildcards)) {
            wildcards_.emplace_back(pattern);
        }
    }

    // Whether the type of fileName follows from its last extension alone.
    bool byExtension(const QString& fileName, QStringView extension) const {
        if (!known_) {
            return false;
        }
        const auto tails = dottedTails_.constFind(extension.toString().toLower());
        if (tails != dottedTails_.constEnd()) {
            for (const QString& tail : tails.value()) {
                if (fileName.endsWith(tail, Qt::CaseInsensitive)) {
                    return false;
                }
            }
        }
        if (literals_.contains(fileName.toLower())) {
            return false;
        }
        return std::none_of(wildcards_.begin(), wildcards_.end(),
                            [&fileName](const GlobPattern& p) { return p.matches(fileName); });
    }

private:
    void add(const QString& pattern, QSet<QString>& wildcards) {
        const QStringView tail = QStringView(pattern).mid(2);
        if (pattern.startsWith(QLatin1String("*.")) && !hasWildcard(tail)) {
            const qsizetype dot = tail.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0) { // "*.tar.gz", kept under "gz"
                dottedTails_[tail.mid(dot + 1).toString().toLower()].append(pattern.mid(1));
            }
        } else if (!hasWildcard(pattern)) {
            literals_.insert(pattern.toLower());
        } else {
            wildcards.insert(pattern);
        }
    }

    static bool hasWildcard(QStringView pattern) {
        return pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?')) ||
               pattern.contains(QLatin1Char('['));
    }

    bool known_ = false;
    QHash<QString, QStringList> dottedTails_; // ".tar.gz" under "gz"
    QSet<QString> literals_;
    std::vector<GlobPattern> wildcards_; // a dozen patterns such as "README*" and "*.[1-9]"
};

const NamePatterns& namePatterns() {
    static const NamePatterns patterns;
    return patterns;
}

} // namespace

IconList::IconList() {
    ensureIconTheme();
    add(themeIconOr("text-x-generic", QStyle::SP_FileIcon));
    add(themeIconOr("folder", QStyle::SP_DirIcon));
    add(drawnIcon(paintSortUp));
    add(drawnIcon(paintSortDown));
    add(drawnIcon(paintParentFolder));
    add(drawnIcon(paintLinkFolder));
    add(drawnIcon(paintFontFile));
}

QString IconList::mimeTypeForFileName(const QString& fileName) {
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) {
        return QString();
    }
    return type.name();
}

int IconList::indexForMimeType(const QString& mimeType) {
    if (mimeType.isEmpty()) {
        return GenericFile;
    }
    const auto it = byMimeType_.constFind(mimeType);
    if (it != byMimeType_.constEnd()) {
        return it.value();
    }
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForName(mimeType);
    int index = GenericFile;
    if (type.isValid()) {
        const QString own = type.iconName();
        index = QIcon::hasThemeIcon(own) ? indexForIconName(own)
                                         : indexForIconName(type.genericIconName());
    }
    byMimeType_.insert(mimeType, index);
    return index;
}

void IconList::prepareInBackground() {
    WorkerThreads::detach([] {
        static_cast<void>(mimeTypeForFileName(QStringLiteral("a.txt")));
        static_cast<void>(namePatterns());
        // Data that no built-in reader claims: the reader asks every plugin, loading each.
        QByteArray data("?");
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        static_cast<void>(reader.canRead());
    });
}

int IconList::indexForFileName(const QString& fileName) {
    // Most names of a folder share a few extensions: their type is looked up once per
    // extension (kept with its case, as some patterns tell case apart).
    const NamePatterns& patterns = namePatterns();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == fileName.size() - 1 ||
        !patterns.byExtension(fileName, QStringView(fileName).mid(dot + 1))) {
        return indexForMimeType(mimeTypeForFileName(fileName));
    }
    const QString extension = fileName.mid(dot + 1);
    const auto it = byExtension_.constFind(extension);
    if (it != byExtension_.constEnd()) {
        return it.value();
    }
    const int index = indexForMimeType(mimeTypeForFileName(fileName));
    byExtension_.insert(extension, index);
    return index;
}

int IconList::indexForIconName(const QString& iconName) {
    const auto it = byIconName_.constFind(iconName);
    if (it != byIconName_.constEnd()) {
        return it.value();
    }
    const int index = QIcon::hasThemeIcon(iconName) ? add(QIcon::fromTheme(iconName)) : GenericFile;
    byIconName_.insert(iconName, index);
    return index;
}

int IconList::indexForImages(const std::vector<QImage>& images) {
    if (images.empty()) {
        return -1;
    }
    QByteArray key;
    for (const QImage& image : images) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        key += QByteArray::number(argb.width()) + 'x' + QByteArray::number(argb.height()) + ':';
        key.append(reinterpret_cast<const char*>(argb.constBits()), argb.sizeInBytes());
    }
    const auto it = byPicture_.constFind(key);
    if (it != byPicture_.constEnd()) {
        return it.value();
    }
    if (byPicture_.size() >= MaxFileIcons) {
        return -1;
    }
    QIcon icon;
    for (const QImage& image : images) {
        icon.addPixmap(QPixmap::fromImage(image));
    }
    const int index = add(icon);
    byPicture_.insert(key, index);
    return index;
}

QIcon IconList::icon(int index) const {
    if (index < 0 || index >= count()) {
        return icons_[GenericFile];
    }
    return icons_[std::size_t(index)];
}

const QPixmap& IconList::pixmap(int index, int extent, qreal devicePixelRatio) {
    if (index < 0 || index >= count()) {
        index = GenericFile;
    }
    if (extent != pixmapExtent_ || devicePixelRatio != pixmapRatio_) {
        pixmaps_.clear();
        pixmapExtent_ = extent;
        pixmapRatio_ = devicePixelRatio;
    }
    if (pixmaps_.size() < icons_.size()) {
        pixmaps_.resize(icons_.size());
    }
    QPixmap& pixmap = pixmaps_[std::size_t(index)];
    if (pixmap.isNull()) {
        pixmap = icons_[std::size_t(index)].pixmap(QSize(extent, extent), devicePixelRatio);
    }
    return pixmap;
}

int IconList::add(const QIcon& icon) {
    icons_.push_back(icon);
    return count() - 1;
}

} // namespace platform
