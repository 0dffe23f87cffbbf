#include "viewer/hexlinemodel.h"

namespace viewer {

HexLineModel::HexLineModel(HexDocument& document, QObject* parent)
    : QAbstractListModel(parent), document_(document) {}

int HexLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

QVariant HexLineModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) {
        return QVariant();
    }
    const QString text = document_.lineText(offset_ + index.row());
    if (const int error = document_.takeReadError()) {
        // The view asks through the const data(); the failure is news to the window, not a
        // change of this model.
        Q_EMIT const_cast<HexLineModel*>(this)->readFailed(error);
    }
    return text;
}

void HexLineModel::setOffset(qint64 offset) {
    offset_ = std::max<qint64>(0, offset);
    if (rows_ > 0) {
        Q_EMIT dataChanged(index(0), index(rows_ - 1), {Qt::DisplayRole});
    }
}

void HexLineModel::setRows(int rows) {
    rows = std::max(rows, 0);
    if (rows == rows_) {
        return;
    }
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
}

void HexLineModel::reload() {
    beginResetModel();
    offset_ = 0;
    endResetModel();
}

} // namespace viewer
