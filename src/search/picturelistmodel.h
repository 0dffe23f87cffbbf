#pragma once
// The rows of the picture search's thumbnail list: one found picture each, its file name as
// caption and its thumbnail once made. Rows are virtual: nothing is made for a row here.
// Thumbnails are kept packed (about 2 KB each); only the rows painted lately are held as
// pixmaps, so memory grows with the pictures found by their packed size alone.
#include "search/picturewalk.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QCache>
#include <QPixmap>
#include <vector>

namespace search {

class PictureListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        platform::Path path;
        QString caption;
        QByteArray thumbnail; // packed (PackedThumbnail); empty while there is none
        bool updated = false; // a thumbnail has been made or tried
        bool tooLarge = false;
        QSize pictureSize;

        // The path as text (lossless).
        QString text() const { return path.toString(); }
    };

    explicit PictureListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The size of every row's cell: the same before and after its thumbnail is there.
    void setCellSize(QSize size) { cellSize_ = size; }
    void clear();
    void append(std::vector<FoundPicture>&& pictures);
    void setThumbnail(int row, const QByteArray& packed, bool tooLarge, QSize pictureSize);
    // How many thumbnails are held as pixmaps: the rows on screen and some around them.
    void setDecodedLimit(int rows);
    // The thumbnail of row as painted; null while it has none.
    QPixmap thumbnail(int row) const;
    // Thumbnails held as pixmaps now.
    int decodedCount() const { return int(decoded_.size()); }
    // The closing window shows nothing.
    void setClosing(bool closing);

    const Entry& entry(int row) const { return entries_[std::size_t(row)]; }
    int count() const { return int(entries_.size()); }

private:
    std::vector<Entry> entries_;
    mutable QCache<int, QPixmap> decoded_{256};
    bool closing_ = false;
    QSize cellSize_;
};

} // namespace search
