#pragma once
// The live preview table of the multi-rename window: the old name, the new name and, where the
// new name cannot be used, why. Rows are formatted only when shown.
#include "fileops/renameplan.h"

#include <QAbstractTableModel>
#include <vector>

class RenamePreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { OldName = 0, NewName, Problem, ColumnCount };

    explicit RenamePreviewModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setRows(std::vector<RenameRow> rows);
    const std::vector<RenameRow>& rows() const { return rows_; }

private:
    std::vector<RenameRow> rows_;
};
