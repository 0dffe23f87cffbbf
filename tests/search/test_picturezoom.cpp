// The large picture of the picture search: zoom steps, their limits, dragging and the texts.
#include "search/picturezoom.h"

#include <gtest/gtest.h>

namespace {

using search::PictureZoom;

const PictureZoom::Geometry geometry{345, 1000, 800, 1345};

TEST(PictureZoom, ShownBoxIsFittedAndCentredInThePictureArea) {
    // 3000 x 1000 into an area of 1000 (less 4) by 800: the width decides.
    EXPECT_EQ(PictureZoom::fittedSize(QSize(3000, 1000), geometry), QSize(992, 330));
    EXPECT_EQ(PictureZoom::fittedSize(QSize(300, 200), geometry), QSize(300, 200));
    PictureZoom zoom;
    zoom.show(QSize(300, 200), QSize(300, 200), geometry);
    EXPECT_EQ(zoom.box(), QRect(345 + 350, 300, 300, 200));
    EXPECT_EQ(zoom.zoomText(), QStringLiteral("Zoom: 100%"));
    EXPECT_EQ(zoom.sizeText(), QStringLiteral("Picture Size: 300 x 200 px"));
    EXPECT_FLOAT_EQ(zoom.ratio(), 1.5f);
}

TEST(PictureZoom, ZoomInGrowsByTheAspectAndOnePixelUnlessThePictureIsTooNarrowOrWide) {
    PictureZoom zoom;
    zoom.show(QSize(300, 200), QSize(300, 200), geometry);
    ASSERT_TRUE(zoom.zoomIn(geometry));
    // round(300 + 1.5) goes to the even 302.
    EXPECT_EQ(zoom.box().size(), QSize(302, 201));
    EXPECT_EQ(zoom.box().topLeft(), QPoint(345 + 349, 299));
    EXPECT_EQ(zoom.zoomText(), QStringLiteral("Zoom: 100.67%"));

    for (const QSize picture : {QSize(2, 1000), QSize(1000, 2), QSize(19, 100)}) {
        PictureZoom narrow;
        narrow.show(picture, picture, geometry);
        EXPECT_FALSE(narrow.zoomIn(geometry)) << picture.width() << "x" << picture.height();
        EXPECT_EQ(narrow.box().size(), picture);
    }
    PictureZoom limit;
    limit.show(QSize(20, 100), QSize(20, 100), geometry);
    EXPECT_TRUE(limit.zoomIn(geometry)) << "a ratio of exactly 0.2 still zooms";
}

TEST(PictureZoom, ZoomOutStopsOnceTheShownWidthFallsBelowAFifth) {
    PictureZoom zoom;
    zoom.show(QSize(400, 300), QSize(400, 300), geometry);
    int steps = 0;
    while (zoom.zoomOut(geometry)) {
        ++steps;
        ASSERT_LT(steps, 1000);
    }
    const double shown = double(zoom.box().width()) / 400.0;
    EXPECT_LT(shown, 0.2);
    EXPECT_GT(shown, 0.19);
    EXPECT_FALSE(zoom.zoomOut(geometry));
    EXPECT_TRUE(zoom.zoomIn(geometry)) << "zooming in works again";
}

TEST(PictureZoom, PictureZoomedPastTenTimesCanComeBack) {
    PictureZoom zoom;
    zoom.show(QSize(10, 10), QSize(10, 10), geometry);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(zoom.zoomIn(geometry));
    }
    EXPECT_GT(zoom.box().width(), 100);
    const int before = zoom.box().width();
    EXPECT_TRUE(zoom.zoomOut(geometry));
    EXPECT_LT(zoom.box().width(), before);
}

TEST(PictureZoom, DraggedPictureFollowsTheMouseAndStaysWithinReach) {
    const struct {
        QSize box;
        QPoint to; // where the cursor goes, from a press at the box's top-left
        QPoint expected;
    } cases[] = {
        {QSize(300, 200), QPoint(800, 100), QPoint(800, 100)},   // free
        {QSize(300, 200), QPoint(1400, 100), QPoint(1195, 100)}, // past the window's right
        {QSize(300, 200), QPoint(300, 100), QPoint(195, 100)},   // narrow, over the list
        {QSize(600, 200), QPoint(-300, 100), QPoint(45, 100)},   // wide, left of the area
        {QSize(300, 200), QPoint(800, -250), QPoint(800, -100)}, // above the top
        {QSize(300, 200), QPoint(800, 900), QPoint(800, 700)},   // below the panel
    };
    for (const auto& c : cases) {
        PictureZoom zoom;
        zoom.show(c.box, c.box, geometry);
        const QPoint start = zoom.box().topLeft();
        zoom.pressed(start);
        zoom.moved(c.to, geometry);
        zoom.released();
        EXPECT_EQ(zoom.box().topLeft(), c.expected) << c.to.x() << "," << c.to.y();
        EXPECT_TRUE(zoom.dragged());
        // A dragged picture stays where it is when zoomed.
        const QPoint before = zoom.box().topLeft();
        zoom.zoomIn(geometry);
        EXPECT_EQ(zoom.box().topLeft(), before);
    }
}

TEST(PictureZoom, NumbersAreFormattedAsTheStatusBarShowsThem) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{100, 0, "100"},   {99.5, 0, "100"}, {33.333, 2, "33.33"},
                 {50.5, 2, "50.5"}, {100, 2, "100"},  {0.5, 2, ".5"},
                 {0, 0, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(PictureZoom::formatNumber(c.value, c.decimals), QLatin1String(c.text)) << c.value;
    }
}

} // namespace
