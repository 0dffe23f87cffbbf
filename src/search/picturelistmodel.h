#pragma once
// The rows of the picture search's thumbnail list: one found picture each, its file name as
// caption and its thumbnail once made. Rows are virtual: nothing is made for a row here.
#include "search/picturewalk.h"

#include <QAbstractListModel>
#include <QPixmap>
#include <vector>

namespace search {

class PictureListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        platform::Path path;
        QString text; // the path as text (lossless)
        QString caption;
        QPixmap thumbnail;
        bool updated = false; // a thumbnail has been made or tried
        bool tooLarge = false;
        QSize pictureSize;
    };

    explicit PictureListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The size of every row's cell: the same before and after its thumbnail is there.
    void setCellSize(QSize size) { cellSize_ = size; }
    void clear();
    void append(std::vector<FoundPicture>&& pictures);
    void setThumbnail(int row, const QImage& image, bool tooLarge, QSize pictureSize);
    // The closing window shows nothing.
    void setClosing(bool closing);

    const Entry& entry(int row) const { return entries_[std::size_t(row)]; }
    int count() const { return int(entries_.size()); }

private:
    std::vector<Entry> entries_;
    bool closing_ = false;
    QSize cellSize_;
};

} // namespace search
