#pragma once
// The picture panel's box: the display bitmap (black, the picture on it, four nested 3D frames)
// drawn in the middle of the box at its own size.
#include "viewer/picturefit.h"

#include <QImage>
#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // image is drawn at layout.target, which is its size.
    void setPicture(const QImage& image, const viewer::PictureLayout& layout);
    void clearPicture();
    const QImage& image() const { return image_; }
    const viewer::PictureLayout& layout() const { return layout_; }
    // The display bitmap as it is drawn.
    QImage displayBitmap() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawBitmap(QPainter& painter) const;

    QImage image_;
    viewer::PictureLayout layout_;
    bool shown_ = false;
};
