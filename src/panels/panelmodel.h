#pragma once
// The virtual list of one panel: rows are formatted only when the view paints them.
#include "panels/panelstate.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace platform {
class IconList;
}

class PanelModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PanelModel(PanelState& state, platform::IconList& icons, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setColumnCaptions(const QStringList& captions);
    // Wrap every change of the entry list.
    void beginUpdate() { beginResetModel(); }
    void endUpdate() { endResetModel(); }
    void refreshRow(int row);
    void refreshHeader() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, 4); }

private:
    PanelState& state_;
    platform::IconList& icons_;
    QStringList captions_;
};
