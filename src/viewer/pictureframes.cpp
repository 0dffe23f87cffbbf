#include "viewer/pictureframes.h"

#include <QPainter>
#include <QPalette>
#include <utility>

namespace viewer {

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

FrameColours FrameColours::fromPalette(const QPalette& palette) {
    return FrameColours{palette.color(QPalette::Button), palette.color(QPalette::Light),
                        palette.color(QPalette::Dark)};
}

void drawPictureFrames(QPainter& painter, QRect rect, const FrameColours& colours) {
    const QColor black = Qt::black;
    const std::pair<QColor, QColor> frames[] = {{colours.face, black},
                                                {colours.highlight, colours.shadow},
                                                {colours.shadow, black},
                                                {colours.face, colours.shadow}};
    for (const auto& [topLeft, bottomRight] : frames) {
        frame3d(painter, rect, topLeft, bottomRight);
        rect.adjust(1, 1, -1, -1);
    }
}

} // namespace viewer
