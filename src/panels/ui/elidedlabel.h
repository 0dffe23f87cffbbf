#pragma once
#include <QLabel>

// A one-line label that never asks for more width than the layout gives it: a text that
// does not fit is cut with an ellipsis and shown whole as the tooltip. Long paths and
// volume names must not make the main window wider.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text as painted.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    Qt::TextElideMode mode_;
};
