#pragma once
// An on/off switch: a track with a knob, and beside it the caption of its state ("Igen" when
// on, "Nem" when off). Space or a click toggles it.
#include <QAbstractButton>

class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchButton(QWidget* parent = nullptr);

    void setStateTexts(const QString& on, const QString& off);
    const QString& onText() const { return on_; }
    const QString& offText() const { return off_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    QRect trackRect() const;

    QString on_;
    QString off_;
};
