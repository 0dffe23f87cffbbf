#pragma once
// The virtual list of one panel: rows are formatted only when the view paints them.
#include "panels/panelstate.h"

#include "platform/storedattributereader.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <cstdint>
#include <vector>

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
    // A view asks for all roles of a cell at once: the entry is looked up once per cell.
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setColumnCaptions(const QStringList& captions);
    // Wrap every change of the entry list.
    void beginUpdate() { beginResetModel(); }
    void endUpdate() {
        dropCachedTexts();
        endResetModel();
    }
    // Repaints row with its entry as it is now.
    void refreshRow(int row);
    // Forgets the texts kept of painted rows: the entries changed under them.
    void dropCachedTexts();
    // Repaints every row.
    void refreshAll();
    void refreshHeader() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, 4); }

    // What the list's delegate paints of one cell, read without the QVariants of data().
    struct PaintedCell {
        const QString* text = nullptr; // valid until the next call
        int image = -1;                // the row's icon in the name column, else -1
        bool dimmed = false;
        bool alignRight = false;
    };
    PaintedCell paintedCell(int row, int column) const;
    // The same without the icon (image -1; the type's icon is not looked up), for measuring
    // what the icons cost.
    PaintedCell paintedText(int row, int column) const;
    platform::IconList& icons() const { return icons_; }

private:
    // The texts of one row as painted last, kept so that the five cells of a row and the
    // repaints of a screen format each text once.
    struct CachedRow {
        int row = -1;
        std::uint8_t filled = 0; // bit c: texts[c] holds column c
        QString texts[5];
    };
    static constexpr int CachedRows = 256; // a few screens; slot = row % CachedRows

    QVariant cellData(const TFileEntry& entry, int row, int column, int role) const;
    const QString& cellText(const TFileEntry& entry, int row, int column) const;
    // Resolves the parts of an entry that are looked up on first paint.
    const TFileEntry& paintedEntry(int row, bool withIcon = true) const;
    PaintedCell painted(int row, int column, bool withIcon) const;

    PanelState& state_;
    platform::IconList& icons_;
    QStringList captions_;
    mutable std::vector<CachedRow> cache_;
    mutable QString scratch_; // texts that are not kept
    mutable platform::StoredAttributeReader attributes_;
};
