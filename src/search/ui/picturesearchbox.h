#pragma once
// The large picture of the picture search (Image1): the decoded picture stretched over the
// whole box, the four 3D frames around its edge. The window places and sizes it freely.
#include <QImage>
#include <QPixmap>
#include <QWidget>

class PictureSearchBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureSearchBox(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    void clearPicture();
    const QImage& picture() const { return picture_; }
    // What is drawn at the box's current size.
    QImage rendered() const;

Q_SIGNALS:
    void pressed(QPoint globalPosition);
    void moved(QPoint globalPosition);
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    mutable QPixmap cache_;
};
