#pragma once
// The hex panel of the viewer: the percentage label above, the list of lines (as many rows as
// fit, showing the lines from the first line on) and the separate scroll bar beside it. Keys,
// the wheel and the scroll bar move the first line by HexNavigator's rules.
#include "viewer/hexnavigator.h"

#include <QWidget>

class QLabel;
class QListView;
class QScrollBar;

namespace viewer {
class HexDocument;
class HexLineModel;
} // namespace viewer

class HexPanel : public QWidget {
    Q_OBJECT
public:
    HexPanel(viewer::HexDocument& document, QWidget* parent = nullptr);

    QListView* list() const { return list_; }
    QScrollBar* scrollBar() const { return scrollBar_; }
    QLabel* percentLabel() const { return percent_; }
    qint64 offset() const;
    int visibleRows() const;

    void setListFont(const QFont& font, const QColor& color);
    // The document was opened again: back to the first line, the bar to 0, the label cleared,
    // the first row selected; the list takes the focus when focus is set.
    void documentOpened(bool focus);
    // Shows the lines from offset on, as the scroll bar's thumb would.
    void setOffset(qint64 offset);
    // Brings line into view, a third down the list where the file allows, with the scroll
    // bar following, and selects its row (a match that find found).
    void showLine(qint64 line);

Q_SIGNALS:
    // A part of the file could not be read (errno).
    void readFailed(int error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    viewer::HexNavigator::View view() const;
    void apply(const viewer::HexNavigator::Move& move);
    void fitRows();
    void onScrollAction(int action);
    int focusRow() const;
    bool lastRowSelected() const;
    void selectRow(int row);
    void copySelection() const;

    viewer::HexDocument& document_;
    viewer::HexLineModel* model_;
    QLabel* percent_;
    QListView* list_;
    QScrollBar* scrollBar_;
    bool reportedReadError_ = false;
    bool inScrollAction_ = false;
};
