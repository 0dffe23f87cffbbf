#include "panels/panelmodel.h"

#include "panels/folderreader.h"
#include "panels/iconworker.h"
#include "panels/rowformatter.h"

#include "platform/iconlist.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>
#include <QVariant>

PanelModel::PanelModel(PanelState& state, platform::IconList& icons, QObject* parent)
    : QAbstractTableModel(parent), state_(state),
      icons_(icons), captions_{QStringLiteral("Név"), QStringLiteral("Kit"),
                               QStringLiteral("Méret"), QStringLiteral("Dátum"),
                               QStringLiteral("Attr")} {}

int PanelModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(state_.entries.size());
}

int PanelModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

const TFileEntry& PanelModel::paintedEntry(int row, bool withIcon) const {
    // What is filled in here is the same for a panel that shares the listing.
    TFileEntry& e = state_.entries.sharedAt(size_t(row));
    // Icons and stored attribute bits are fetched for painted rows only; the icons read from
    // the files themselves come from the panel's icon worker.
    FolderReader::resolveStoredAttributes(e, attributes_);
    if (withIcon && !e.updated && !e.IsDir && !e.isDrive && !e.isParent() &&
        IconWorker::kindOf(e) == IconWorker::Kind::None) {
        e.ImageIndex = icons_.indexForFileName(e.RealName);
        e.updated = true;
    }
    return e;
}

const QString& PanelModel::cellText(const TFileEntry& e, int row, int column) const {
    if (column == 2 && RowFormatter::showsFolderSum(e, row)) {
        // Follows the sum and the cursor's row, which change without a signal.
        scratch_ = RowFormatter::columnText(state_, e, row, column);
        return scratch_;
    }
    if (cache_.empty()) {
        cache_.resize(CachedRows);
    }
    CachedRow& slot = cache_[size_t(row % CachedRows)];
    if (slot.row != row) {
        slot.row = row;
        slot.filled = 0;
    }
    const std::uint8_t bit = std::uint8_t(1u << column);
    if ((slot.filled & bit) == 0) {
        slot.texts[column] = RowFormatter::columnText(state_, e, row, column);
        slot.filled |= bit;
    }
    return slot.texts[column];
}

QVariant PanelModel::cellData(const TFileEntry& e, int row, int column, int role) const {
    switch (role) {
    case Qt::DisplayRole:
        return cellText(e, row, column);
    case Qt::DecorationRole:
        return column == 0 ? QVariant(icons_.icon(RowFormatter::image(e))) : QVariant();
    case Qt::ForegroundRole:
        if (RowFormatter::dimmed(state_, e)) {
            return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        return column == 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                           : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        return e.longName();
    default:
        return QVariant();
    }
}

PanelModel::PaintedCell PanelModel::paintedCell(int row, int column) const {
    return painted(row, column, true);
}

PanelModel::PaintedCell PanelModel::paintedText(int row, int column) const {
    return painted(row, column, false);
}

PanelModel::PaintedCell PanelModel::painted(int row, int column, bool withIcon) const {
    PaintedCell cell;
    if (row < 0 || size_t(row) >= state_.entries.size() || column < 0 || column >= 5) {
        return cell;
    }
    const TFileEntry& e = paintedEntry(row, withIcon);
    cell.text = &cellText(e, row, column);
    cell.image = withIcon && column == 0 ? RowFormatter::image(e) : -1;
    cell.dimmed = RowFormatter::dimmed(state_, e);
    cell.alignRight = column == 2;
    return cell;
}

QVariant PanelModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || size_t(row) >= state_.entries.size()) {
        return QVariant();
    }
    return cellData(paintedEntry(row), row, index.column(), role);
}

void PanelModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || size_t(row) >= state_.entries.size()) {
        for (QModelRoleData& roleData : roleDataSpan) {
            roleData.clearData();
        }
        return;
    }
    const TFileEntry& e = paintedEntry(row);
    for (QModelRoleData& roleData : roleDataSpan) {
        roleData.setData(cellData(e, row, index.column(), roleData.role()));
    }
}

QVariant PanelModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= 5) {
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        return captions_.value(section);
    }
    if (role == Qt::DecorationRole && section == state_.sortColumn) {
        return icons_.icon(state_.ascending ? platform::IconList::SortDown
                                            : platform::IconList::SortUp);
    }
    if (role == Qt::TextAlignmentRole) {
        return section == 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

void PanelModel::setColumnCaptions(const QStringList& captions) {
    for (int i = 0; i < captions.size() && i < captions_.size(); ++i) {
        captions_[i] = captions[i];
    }
    refreshHeader();
}

void PanelModel::refreshRow(int row) {
    if (!cache_.empty() && row >= 0) {
        CachedRow& slot = cache_[size_t(row % CachedRows)];
        if (slot.row == row) {
            slot.row = -1;
        }
    }
    Q_EMIT dataChanged(index(row, 0), index(row, 4));
}

void PanelModel::dropCachedTexts() {
    for (CachedRow& slot : cache_) {
        slot.row = -1;
    }
    // A new listing may be of a folder made anew under the same name.
    attributes_.forget();
}

void PanelModel::refreshAll() {
    dropCachedTexts();
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 4));
    }
}
