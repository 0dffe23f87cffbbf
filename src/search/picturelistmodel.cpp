#include "search/picturelistmodel.h"

#include "search/packedthumbnail.h"

namespace search {

PictureListModel::PictureListModel(QObject* parent) : QAbstractListModel(parent) {}

int PictureListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || closing_ ? 0 : int(entries_.size());
}

QVariant PictureListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || closing_ || index.row() >= int(entries_.size())) {
        return {};
    }
    const Entry& entry = entries_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return entry.caption;
    case Qt::ToolTipRole:
        return entry.path.displayText();
    case Qt::SizeHintRole:
        return cellSize_.isValid() ? QVariant(cellSize_) : QVariant();
    case Qt::DecorationRole: {
        const QPixmap pixmap = thumbnail(index.row());
        return pixmap.isNull() ? QVariant() : QVariant(pixmap);
    }
    default:
        return {};
    }
}

QPixmap PictureListModel::thumbnail(int row) const {
    if (row < 0 || row >= int(entries_.size()) || entries_[std::size_t(row)].thumbnail.isEmpty()) {
        return {};
    }
    if (const QPixmap* held = decoded_.object(row)) {
        return *held;
    }
    const QImage image = PackedThumbnail::unpack(entries_[std::size_t(row)].thumbnail);
    if (image.isNull()) {
        return {};
    }
    QPixmap shown = QPixmap::fromImage(image);
    decoded_.insert(row, new QPixmap(shown)); // the cache owns it; both share the pixels
    return shown;
}

void PictureListModel::setDecodedLimit(int rows) {
    decoded_.setMaxCost(std::max(rows, 1));
}

void PictureListModel::clear() {
    beginResetModel();
    entries_.clear();
    decoded_.clear();
    endResetModel();
}

void PictureListModel::append(std::vector<FoundPicture>&& pictures) {
    if (pictures.empty() || closing_) {
        return;
    }
    const int first = int(entries_.size());
    beginInsertRows(QModelIndex(), first, first + int(pictures.size()) - 1);
    for (FoundPicture& picture : pictures) {
        Entry entry;
        entry.path = std::move(picture.path);
        entry.caption = std::move(picture.caption);
        entries_.push_back(std::move(entry));
    }
    endInsertRows();
}

void PictureListModel::setThumbnail(int row, const QByteArray& packed, bool tooLarge,
                                    QSize pictureSize) {
    if (row < 0 || row >= int(entries_.size())) {
        return;
    }
    Entry& entry = entries_[std::size_t(row)];
    entry.updated = true;
    entry.tooLarge = tooLarge;
    entry.pictureSize = pictureSize;
    entry.thumbnail = packed;
    decoded_.remove(row);
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {Qt::DecorationRole});
}

void PictureListModel::setClosing(bool closing) {
    beginResetModel();
    closing_ = closing;
    endResetModel();
}

} // namespace search
