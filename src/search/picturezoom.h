#pragma once
// The large picture of the picture search: where its box stands, how the keypad and the wheel
// zoom it (about one pixel a step), how dragging moves it and keeps it within reach, and the
// zoom and size texts of the status bar. Window-free: the window applies box().
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace search {

class PictureZoom {
public:
    // The window's measures the rules use: the picture area's left edge and width, the left
    // panel's height and the window's width.
    struct Geometry {
        int areaLeft = 0;
        int areaWidth = 0;
        int panelHeight = 0;
        int windowWidth = 0;
    };

    // The box a picture of this size is shown in at first: the viewer's fitting into the
    // picture area (less 4 pixels of width) by the left panel's height; a picture that fits
    // keeps its own size.
    static QSize fittedSize(QSize picture, const Geometry& geometry);

    // A picture is shown in a box of the given size, centred.
    void show(QSize picture, QSize box, const Geometry& geometry);
    void clear();
    bool isShown() const { return shown_; }

    // Keypad + (and the wheel towards the user); false when the picture's shape refuses it.
    bool zoomIn(const Geometry& geometry);
    // Keypad -; false at the smallest zoom.
    bool zoomOut(const Geometry& geometry);

    void pressed(QPoint cursor);
    // A mouse move while the button is down: the box follows and stays within reach.
    void moved(QPoint cursor, const Geometry& geometry);
    void released();
    bool panning() const { return panning_; }
    bool dragged() const { return dragged_; }

    QRect box() const { return box_; }
    QSize picture() const { return picture_; }
    float ratio() const { return ratio_; }
    // Panel 3 and panel 4 of the status bar.
    QString zoomText() const { return zoomText_; }
    QString sizeText() const;

    // "######" and "##.##" as the status bar formats numbers: rounded, no leading zero,
    // decimals only where they are not zero.
    static QString formatNumber(double value, int decimals);

private:
    void centre(const Geometry& geometry);
    void afterStep();

    bool shown_ = false;
    QSize picture_;
    QRect box_;
    QPoint origin_; // where the box stood when the last drag ended
    QPoint pressedAt_;
    float ratio_ = 0;
    bool dragged_ = false;
    bool panning_ = false;
    QString zoomText_;
};

} // namespace search
