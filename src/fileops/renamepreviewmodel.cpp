/*
 * Presents the rename rows to Qt views as a flat table. setRows() replaces the whole list and
 * tells the views; data() then looks up the row and picks text or colour by role and column.
 */
#include "fileops/renamepreviewmodel.h"

#include "platform/path.h"
#include "platform/texts.h"

#include <QBrush>
#include <QColor>

RenamePreviewModel::RenamePreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

int RenamePreviewModel::rowCount(const QModelIndex& parent) const {
    // A cell has no children, so a valid parent gives 0, as Qt expects of table models.
    return parent.isValid() ? 0 : int(rows_.size());
}

int RenamePreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RenamePreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const RenameRow& row = rows_[std::size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case OldName:
            return platform::Path::fromString(row.oldName).displayText();
        case NewName:
            return platform::Path::fromString(row.newName).displayText();
        case Problem:
            return RenamePlan::problemText(row.problem);
        default:
            return {};
        }
    }
    // The old name keeps its normal colour, since the problem lies with the new one.
    if (role == Qt::ForegroundRole && row.problem != RenameProblem::None &&
        index.column() != OldName) {
        return QBrush(QColor(0xc0, 0x10, 0x10));
    }
    return {};
}

QVariant RenamePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    const platform::Texts texts = platform::Texts::current();
    switch (section) {
    case OldName:
        return texts.text("Old name");
    case NewName:
        return texts.text("New name");
    case Problem:
        return texts.text("Problem");
    default:
        return {};
    }
}

void RenamePreviewModel::setRows(std::vector<RenameRow> rows) {
    // With an equal row count dataChanged is enough and lets views keep their selection and scroll
    // position, which a reset would lose.
    if (rows.size() == rows_.size()) {
        rows_ = std::move(rows);
        // Without rows the last index would be row -1, so nothing is announced.
        if (!rows_.empty()) {
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        }
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}
