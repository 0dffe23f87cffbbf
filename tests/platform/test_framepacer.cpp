// Paint requests that come faster than a frame of the screen are painted once a frame, the
// last of them included; one after a pause is painted at once.
#include "platform/ui/framepacer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using platform::FramePacer;

TEST(FramePacer, WaitsOnlyForTheRestOfTheFrame) {
    struct Case {
        qint64 now;
        qint64 lastPaint;
        int expected;
    };
    const Case cases[] = {
        {100, -1, 0}, // never painted
        {100, 84, 0}, // a whole frame since
        {100, 90, 6}, // within the frame: until it ends
        {100, 100, 16}, {100, 50, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FramePacer::delayFor(c.now, c.lastPaint, 16), c.expected)
            << c.now << " after " << c.lastPaint;
    }
}

namespace {

class CountingWidget : public QWidget {
public:
    int paints = 0;
    int value = 0;         // what the widget shows
    int paintedValue = -1; // what its last paint showed

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        paintedValue = value;
    }
};

} // namespace

TEST(FramePacer, ABurstOfChangesIsPaintedOnceAFrameAndEndsPainted) {
    FramePacer pacer;
    qApp->installEventFilter(&pacer);
    CountingWidget widget;
    widget.resize(100, 100);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::qWait(50);

    // A change a millisecond for 200 ms: about one paint a frame, not one a change.
    const int before = widget.paints;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200) {
        ++widget.value;
        widget.update();
        QTest::qWait(1);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget.paintedValue == widget.value; }, 1000));
    const int paints = widget.paints - before;
    EXPECT_GE(paints, 2);
    EXPECT_LE(paints, 200 / 16 + 3);

    // After a pause a change is painted at once, not a frame later.
    QTest::qWait(50);
    ++widget.value;
    widget.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.paintedValue, widget.value);
    qApp->removeEventFilter(&pacer);
}
