#pragma once
// Where a picture goes in the viewer's display bitmap: shrunk to fit, keeping its aspect, or
// centred at its own size, and where the four frames around it are drawn.
#include <QRect>
#include <QSize>

namespace viewer {

struct PictureLayout {
    QSize bitmap;        // the display bitmap: the picture box less 4 pixels of width
    QRect target;        // where the picture is drawn, at target.size()
    bool scaled = false; // the picture is drawn smaller than it is
    QRect frame;         // the four nested frames are drawn inward from this rectangle
};

class PictureFit {
public:
    // box: the picture box; picture: the picture's pixel size; stripPanel: the inner panel of
    // the viewer's top strip. A picture larger than the bitmap in both directions first loses
    // 2 pixels of room on every side. One that does not fit is shrunk by the smaller of the
    // two ratios (width/width, height/height, in floating point, truncated) and centred on the
    // other axis; one that fits is centred at its own size and framed with the whole bitmap,
    // except a picture smaller than the strip's panel, which is framed tightly: the frames
    // surround it instead of covering its edge.
    static PictureLayout fit(QSize box, QSize picture, QSize stripPanel);
};

} // namespace viewer
