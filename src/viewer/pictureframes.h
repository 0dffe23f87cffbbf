#pragma once
// The four nested one-pixel 3D frames drawn around a shown picture, shared by the viewer's
// picture panel and the thumbnails and large picture of the picture search.
#include <QColor>
#include <QRect>

class QPainter;
class QPalette;

namespace viewer {

struct FrameColours {
    QColor face = QColor(240, 240, 240);
    QColor highlight = Qt::white;
    QColor shadow = QColor(160, 160, 160);

    static FrameColours fromPalette(const QPalette& palette);
};

// Draws the frames inward from rect: (face, black), (highlight, shadow), (shadow, black),
// (face, shadow), each given as (top and left, bottom and right).
void drawPictureFrames(QPainter& painter, QRect rect, const FrameColours& colours);

} // namespace viewer
