#include "search/ui/picturesearchbox.h"

#include "viewer/pictureframes.h"

#include <QMouseEvent>
#include <QPainter>

PictureSearchBox::PictureSearchBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

void PictureSearchBox::setPicture(const QImage& picture) {
    picture_ = picture;
    cache_ = QPixmap();
    update();
}

void PictureSearchBox::clearPicture() {
    picture_ = QImage();
    cache_ = QPixmap();
    update();
}

QImage PictureSearchBox::rendered() const {
    QImage bitmap(size(), QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    QPainter painter(&bitmap);
    if (!picture_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), picture_);
    }
    viewer::drawPictureFrames(painter, rect(), viewer::FrameColours::fromPalette(palette()));
    return bitmap;
}

void PictureSearchBox::paintEvent(QPaintEvent*) {
    if (cache_.size() != size()) {
        cache_ = QPixmap::fromImage(rendered());
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, cache_);
}

void PictureSearchBox::resizeEvent(QResizeEvent*) {
    cache_ = QPixmap();
}

void PictureSearchBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Q_EMIT pressed(event->globalPosition().toPoint());
    }
}

void PictureSearchBox::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        Q_EMIT moved(event->globalPosition().toPoint());
    }
}

void PictureSearchBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Q_EMIT released();
    }
}
