#pragma once
// The rows of the hex list: as many as fit on screen, row r showing line offset + r. Only the
// rows asked for are formatted.
#include "viewer/hexdocument.h"

#include <QAbstractListModel>

namespace viewer {

class HexLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit HexLineModel(HexDocument& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    qint64 offset() const { return offset_; }
    int rows() const { return rows_; }
    // The first line shown; every row is formatted again.
    void setOffset(qint64 offset);
    // The number of rows that fit.
    void setRows(int rows);
    // The document was opened or closed.
    void reload();

Q_SIGNALS:
    // A row needed bytes of the file that could not be read.
    void readFailed(int error);

private:
    HexDocument& document_;
    qint64 offset_ = 0;
    int rows_ = 0;
};

} // namespace viewer
