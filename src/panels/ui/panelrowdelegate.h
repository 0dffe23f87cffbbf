#pragma once
// Draws the cursor of a panel list over its cells: in the active panel a light bar with a
// solid frame around the whole row (drawn inside a marked row's colour too), in the other
// panel a grey outline. The view's own dotted focus rectangle on one cell is left out.
#include <QStyledItemDelegate>

class PanelList;

class PanelCursorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PanelCursorDelegate(PanelList* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    PanelList* list_;
};
