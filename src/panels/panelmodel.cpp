#include "panels/panelmodel.h"

#include "panels/folderreader.h"
#include "panels/rowformatter.h"

#include "platform/iconlist.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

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

QVariant PanelModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || size_t(row) >= state_.entries.size()) {
        return QVariant();
    }
    TFileEntry& e = state_.entries[size_t(row)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ForegroundRole:
    case Qt::DecorationRole: {
        // Icons and stored attribute bits are fetched for painted rows only.
        FolderReader::resolveStoredAttributes(e);
        if (!e.updated && !e.IsDir && !e.isDrive && !e.isParent()) {
            e.ImageIndex = icons_.indexForFileName(e.RealName);
            e.updated = true;
        }
        const RowText text = RowFormatter::format(state_, e, row);
        if (role == Qt::DisplayRole) {
            return index.column() == 0 ? text.caption : text.columns[index.column() - 1];
        }
        if (role == Qt::DecorationRole) {
            return index.column() == 0 ? QVariant(icons_.icon(text.image)) : QVariant();
        }
        if (text.dimmed) {
            return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
        }
        return QVariant();
    }
    case Qt::TextAlignmentRole:
        return index.column() == 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        return e.hosszunev();
    default:
        return QVariant();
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
    Q_EMIT dataChanged(index(row, 0), index(row, 4));
}
