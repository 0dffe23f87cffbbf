#include "settings/ui/switchbutton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

constexpr int TrackWidth = 36;
constexpr int TrackHeight = 18;
constexpr int Gap = 8;

} // namespace

SwitchButton::SwitchButton(QWidget* parent)
    : QAbstractButton(parent), on_(QStringLiteral("Igen")), off_(QStringLiteral("Nem")) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setText(off_);
}

void SwitchButton::checkStateSet() {
    QAbstractButton::checkStateSet();
    setText(isChecked() ? on_ : off_);
}

void SwitchButton::nextCheckState() {
    QAbstractButton::nextCheckState();
    setText(isChecked() ? on_ : off_);
}

void SwitchButton::setStateTexts(const QString& on, const QString& off) {
    on_ = on;
    off_ = off;
    setText(isChecked() ? on_ : off_);
    updateGeometry();
}

QSize SwitchButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = std::max(metrics.horizontalAdvance(on_), metrics.horizontalAdvance(off_));
    return {TrackWidth + Gap + textWidth + 4, std::max(TrackHeight, metrics.height()) + 6};
}

QRect SwitchButton::trackRect() const {
    return {2, (height() - TrackHeight) / 2, TrackWidth, TrackHeight};
}

bool SwitchButton::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QRect track = trackRect();
    const qreal radius = track.height() / 2.0;

    // On: the highlight colour; off: the list background with a frame.
    painter.setPen(QPen(pal.color(group, isChecked() ? QPalette::Highlight : QPalette::Mid), 1));
    painter.setBrush(pal.color(group, isChecked() ? QPalette::Highlight : QPalette::Base));
    painter.drawRoundedRect(QRectF(track).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const int knobSize = track.height() - 6;
    const int knobLeft = isChecked() ? track.right() - 2 - knobSize : track.left() + 3;
    const QRectF knob(knobLeft, track.top() + 3, knobSize, knobSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pal.color(group, isChecked() ? QPalette::HighlightedText : QPalette::Text));
    painter.drawEllipse(knob);

    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect textRect(track.right() + Gap, 0, width() - track.right() - Gap, height());
    painter.setPen(pal.color(group, QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(0, 1, 0, -1);
        focus.backgroundColor = pal.color(group, QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
