#include "viewer/ui/picturebox.h"

#include "viewer/pictureframes.h"

#include <QPainter>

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
    viewer::drawPictureFrames(painter, layout_.frame, viewer::FrameColours::fromPalette(palette()));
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
    painter.translate(QPoint((width() - layout_.bitmap.width()) / 2, 0));
    drawBitmap(painter);
}
