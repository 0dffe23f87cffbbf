#include "viewer/ui/picturebox.h"

#include <QPainter>

namespace {

// One frame one pixel wide along the inside of rect: top and left in one colour, bottom and
// right in the other.
void frame3d(QPainter& painter, const QRect& rect, const QColor& topLeft,
             const QColor& bottomRight) {
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
}

} // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image1"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureBox::setPicture(const QImage& image, const viewer::PictureLayout& layout) {
    image_ = image;
    layout_ = layout;
    shown_ = true;
    update();
}

void PictureBox::clearPicture() {
    image_ = QImage();
    layout_ = viewer::PictureLayout{};
    shown_ = false;
    update();
}

void PictureBox::drawBitmap(QPainter& painter) const {
    painter.fillRect(QRect(QPoint(0, 0), layout_.bitmap), Qt::black);
    if (!image_.isNull()) {
        painter.drawImage(layout_.target.topLeft(), image_);
    }
    const QPalette& p = palette();
    const QColor face = p.color(QPalette::Button);
    const QColor highlight = p.color(QPalette::Light);
    const QColor shadow = p.color(QPalette::Dark);
    const QColor black = Qt::black;
    QRect rect = layout_.frame;
    const std::pair<QColor, QColor> frames[] = {
        {face, black}, {highlight, shadow}, {shadow, black}, {face, shadow}};
    for (const auto& [topLeft, bottomRight] : frames) {
        frame3d(painter, rect, topLeft, bottomRight);
        rect.adjust(1, 1, -1, -1);
    }
}

QImage PictureBox::displayBitmap() const {
    if (!shown_ || layout_.bitmap.isEmpty()) {
        return QImage();
    }
    QImage bitmap(layout_.bitmap, QImage::Format_RGB32);
    QPainter painter(&bitmap);
    drawBitmap(painter);
    return bitmap;
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (!shown_ || layout_.bitmap.isEmpty()) {
        return;
    }
    QPainter painter(this);
    // The bitmap is 4 pixels narrower than the box: it stands in the middle at its own size.
    painter.translate((width() - layout_.bitmap.width()) / 2, 0);
    drawBitmap(painter);
}
