#pragma once
// One list of icons addressed by index, shared by both file lists.
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <vector>

namespace platform {

class IconList {
public:
    // Fixed indexes.
    static constexpr int GenericFile = 0;
    static constexpr int GenericFolder = 1;
    // The program's own images, in this order.
    static constexpr int SortUp = 2;
    static constexpr int SortDown = 3;
    static constexpr int ParentFolder = 4;
    static constexpr int LinkFolder = 5;
    static constexpr int FontFile = 6;

    // Draws the program's images; sets the "Adwaita" icon theme when none is set. Main
    // thread only (icons are GUI objects).
    IconList();

    // Loads on a worker what the first icons of a panel need: Qt's image format plugins
    // (the first picture read loads every one of them to ask whether it knows the data), the
    // MIME database and the name patterns. Otherwise the main thread pays for it (about
    // 15 ms) when the first listing is painted. Call once, early, with the application up.
    static void prepareInBackground();
    // The MIME type name of a file name, by name only (never by content); empty for names of
    // no known type. Safe on any thread, so workers can look types up and the main thread
    // only maps them to indexes.
    static QString mimeTypeForFileName(const QString& fileName);
    // Index of a MIME type's icon: the type's own theme icon, else its generic icon, else
    // GenericFile. Types that share an icon share one index.
    int indexForMimeType(const QString& mimeType);
    // indexForMimeType(mimeTypeForFileName(fileName)).
    int indexForFileName(const QString& fileName);
    // Index of a theme icon by name, added on first use; GenericFile when the theme lacks it.
    int indexForIconName(const QString& iconName);
    // Index of an icon drawn from images (one per size), as a program or icon file carries
    // it. Equal pictures share one index. -1 when the list already holds MaxFileIcons of them.
    int indexForImages(const std::vector<QImage>& images);
    static constexpr int MaxFileIcons = 4096;
    QIcon icon(int index) const;
    // The icon at index as a pixmap of extent x extent device-independent pixels, for list
    // rows: drawn once per index and kept while the extent and the pixel ratio stay.
    const QPixmap& pixmap(int index, int extent, qreal devicePixelRatio);
    int count() const { return int(icons_.size()); }

private:
    int add(const QIcon& icon);

    std::vector<QIcon> icons_;
    std::vector<QPixmap> pixmaps_;
    int pixmapExtent_ = 0;
    qreal pixmapRatio_ = 0;
    QHash<QString, int> byIconName_;
    QHash<QString, int> byMimeType_;
    QHash<QString, int> byExtension_;
    QHash<QByteArray, int> byPicture_;
};

} // namespace platform
