#include "viewer/picturefit.h"

namespace viewer {

namespace {

// A rectangle as edges, as the fitting rules count them: width = right - left.
struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    QRect rect() const { return QRect(left, top, width(), height()); }
};

} // namespace

PictureLayout PictureFit::fit(QSize box, QSize picture, QSize stripPanel) {
    PictureLayout layout;
    layout.bitmap = QSize(box.width() - 4, box.height());
    if (layout.bitmap.width() <= 0 || layout.bitmap.height() <= 0 || picture.isEmpty()) {
        layout.bitmap = layout.bitmap.expandedTo(QSize(0, 0));
        return layout;
    }
    const int pw = picture.width();
    const int ph = picture.height();
    Edges b{0, 0, layout.bitmap.width(), layout.bitmap.height()};
    if (pw > b.width() && ph > b.height()) {
        b = Edges{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2};
    }
    if (pw > b.right || ph > b.bottom) {
        const double rw = double(b.width()) / pw;
        const double rh = double(b.height()) / ph;
        if (rw > rh) {
            const int width = int(pw * rh);
            b.left = (b.right - width) / 2;
            b.right = b.left + width;
        } else {
            const int height = int(ph * rw);
            b.top = (b.bottom - height) / 2;
            b.bottom = b.top + height;
        }
        layout.scaled = true;
        layout.target = b.rect();
        layout.frame = b.rect();
        return layout;
    }
    layout.target = QRect(b.left + (b.width() - pw) / 2, b.top + (b.height() - ph) / 2, pw, ph);
    layout.frame = b.rect();
    if (pw < stripPanel.width() && ph < stripPanel.height()) {
        layout.frame = layout.target.adjusted(-4, -4, 4, 4);
    }
    return layout;
}

} // namespace viewer
