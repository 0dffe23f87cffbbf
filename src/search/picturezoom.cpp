#include "search/picturezoom.h"

#include "platform/texts.h"

#include "viewer/picturefit.h"

#include <cmath>

namespace search {

namespace {

// Rounding of the zoom steps: halves go to the even neighbour.
int roundToEven(double value) {
    return int(std::nearbyint(value));
}

} // namespace

QSize PictureZoom::fittedSize(QSize picture, const Geometry& geometry) {
    const viewer::PictureLayout layout =
        viewer::PictureFit::fit(QSize(geometry.areaWidth, geometry.panelHeight), picture, QSize());
    return layout.target.size();
}

void PictureZoom::show(QSize picture, QSize box, const Geometry& geometry) {
    shown_ = true;
    picture_ = picture;
    box_ = QRect(QPoint(0, 0), box);
    dragged_ = false;
    panning_ = false;
    centre(geometry);
    origin_ = box_.topLeft();
    ratio_ = box.height() > 0 ? float(box.width()) / float(box.height()) : 0.0f;
    zoomText_ =
        platform::Texts::current()
            .text("Zoom: %1%")
            .arg(formatNumber(picture.width() > 0 ? 100.0 * box.width() / picture.width() : 0, 0));
}

void PictureZoom::clear() {
    *this = PictureZoom();
}

void PictureZoom::centre(const Geometry& geometry) {
    box_.moveTo(geometry.areaLeft + (geometry.areaWidth - box_.width()) / 2,
                (geometry.panelHeight - box_.height()) / 2);
}

void PictureZoom::afterStep() {
    ratio_ = picture_.width() > 0 ? float(box_.width()) / float(picture_.width()) : 0.0f;
    zoomText_ =
        platform::Texts::current().text("Zoom: %1%").arg(formatNumber(double(ratio_) * 100.0, 2));
}

bool PictureZoom::zoomIn(const Geometry& geometry) {
    if (!shown_ || picture_.isEmpty()) {
        return false;
    }
    const float aspect = float(picture_.width()) / float(picture_.height());
    bool zoomed = false;
    if (aspect * 100.0f >= 20.0f && aspect * 100.0f <= 1000.0f) {
        ratio_ = aspect;
        box_.setWidth(roundToEven(double(box_.width()) + double(aspect)));
        box_.setHeight(box_.height() + 1);
        if (!dragged_) {
            centre(geometry);
        }
        zoomed = true;
    }
    afterStep();
    return zoomed;
}

bool PictureZoom::zoomOut(const Geometry& geometry) {
    if (!shown_ || picture_.isEmpty()) {
        return false;
    }
    // Past ten times its size a picture could never come back otherwise.
    const bool enlarged = float(box_.width()) / float(picture_.width()) > 10.0f;
    const bool allowed = ratio_ * 100.0f >= 20.0f && (ratio_ * 100.0f <= 1000.0f || enlarged);
    bool zoomed = false;
    if (allowed && box_.height() > 1) {
        ratio_ = float(box_.width()) / float(box_.height());
        const int width = roundToEven(double(box_.width()) - double(ratio_));
        if (width >= 1) {
            box_.setWidth(width);
            box_.setHeight(box_.height() - 1);
            if (!dragged_) {
                centre(geometry);
            }
            zoomed = true;
        }
    }
    afterStep();
    return zoomed;
}

void PictureZoom::pressed(QPoint cursor) {
    if (!shown_) {
        return;
    }
    panning_ = true;
    pressedAt_ = cursor;
}

void PictureZoom::moved(QPoint cursor, const Geometry& geometry) {
    if (!panning_) {
        return;
    }
    int left = cursor.x() + origin_.x() - pressedAt_.x();
    int top = cursor.y() + origin_.y() - pressedAt_.y();
    dragged_ = true;
    const int width = box_.width();
    const int height = box_.height();
    const int area = geometry.areaLeft;
    if (left > geometry.windowWidth) {
        left = geometry.windowWidth - width / 2;
    }
    if (left <= area && width <= area) {
        left = area - width / 2;
    }
    if (left + width <= area && left <= area && width >= area) {
        left = area - width / 2;
    }
    if (top + height < 0) {
        top = -(height / 2);
    }
    if (top > geometry.panelHeight) {
        top = geometry.panelHeight - height / 2;
    }
    box_.moveTo(left, top);
}

void PictureZoom::released() {
    if (!panning_) {
        return;
    }
    panning_ = false;
    origin_ = box_.topLeft();
}

QString PictureZoom::sizeText() const {
    return platform::Texts::current()
        .text("Picture Size: %1 x %2 px")
        .arg(formatNumber(box_.width(), 0), formatNumber(box_.height(), 0));
}

QString PictureZoom::formatNumber(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    if (decimals > 0) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    if (text.startsWith(QStringLiteral("0."))) {
        text.remove(0, 1);
    } else if (text == QStringLiteral("0") || text == QStringLiteral("-0")) {
        text.clear();
    }
    return text;
}

} // namespace search
