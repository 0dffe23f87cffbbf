// The hex panel on screen: rows that fit, keys, the wheel and the scroll bar.
#include "viewer/hexdocument.h"
#include "viewer/ui/hexpanel.h"

#include "viewertestdata.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class HexPanelTest : public ::testing::Test {
protected:
    void open(qint64 size) {
        QByteArray bytes(size, '\0');
        for (qint64 i = 0; i < size; ++i) {
            bytes[i] = char(i / 16);
        }
        writeBytes(dir.filePath("file"), bytes);
        ASSERT_EQ(document.open(dir.filePath("file")), 0);
        panel.resize(900, 500);
        panel.show();
        QApplication::processEvents();
        panel.documentOpened(true);
        QApplication::processEvents();
    }
    QString row(int r) const { return panel.list()->model()->index(r, 0).data().toString(); }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(panel.list(), Qt::Key(k), modifiers);
    }

    QTemporaryDir dir;
    viewer::HexDocument document;
    HexPanel panel{document};
};

} // namespace

TEST_F(HexPanelTest, RowsFitTheList) {
    open(16 * 1000);
    const int rows = panel.visibleRows();
    ASSERT_GT(rows, 5);
    EXPECT_EQ(panel.list()->model()->rowCount(), rows);
    const QRect last = panel.list()->visualRect(panel.list()->model()->index(rows - 1, 0));
    EXPECT_LE(last.bottom(), panel.list()->viewport()->height());
    EXPECT_GT(last.bottom() + last.height(), panel.list()->viewport()->height());
    panel.resize(900, 300);
    QApplication::processEvents();
    EXPECT_LT(panel.visibleRows(), rows);
}

TEST_F(HexPanelTest, KeysMoveTheFirstLine) {
    open(16 * 1000);
    const int v = panel.visibleRows();
    EXPECT_TRUE(row(0).startsWith(QStringLiteral("000000000:")));
    key(Qt::Key_PageDown);
    EXPECT_EQ(panel.offset(), v);
    EXPECT_EQ(panel.list()->currentIndex().row(), v - 1);
    key(Qt::Key_Down);
    EXPECT_EQ(panel.offset(), v + 1);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(panel.offset(), 1000 - v);
    EXPECT_EQ(panel.percentLabel()->text(),
              viewer::HexNavigator::percentText({1000 - v, v, 1000, 16000, 1000}));
    EXPECT_EQ(panel.scrollBar()->value(), 1000);
    // 1000 lines end at line 999: it fills the last row, and the cursor is on it.
    EXPECT_TRUE(row(v - 1).startsWith(QStringLiteral("000003E70:")));
    EXPECT_EQ(panel.list()->currentIndex().row(), v - 1);
    // A part line after them is the last row then.
    open(16 * 1000 + 5);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(panel.offset(), 1000 - v + 1);
    EXPECT_TRUE(row(v - 1).startsWith(QStringLiteral("000003E80:")));
    EXPECT_EQ(panel.list()->currentIndex().row(), v - 1);
    // Fewer lines than rows: the cursor goes to the last line, not to an empty row.
    open(20);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(panel.offset(), 0);
    EXPECT_EQ(panel.list()->currentIndex().row(), 1);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(panel.offset(), 0);
    EXPECT_EQ(panel.scrollBar()->value(), 0);
}

TEST_F(HexPanelTest, WheelAndScrollBar) {
    open(16 * 1000);
    const int v = panel.visibleRows();
    QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(panel.list()->viewport(), &down);
    EXPECT_EQ(panel.offset(), v);
    panel.scrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(panel.offset(), 1000 - v + 1);
    panel.scrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(panel.offset(), 1000 - 2 * v + 1);
    panel.scrollBar()->setSliderPosition(500);
    panel.scrollBar()->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(panel.offset(), qint64(500.0 / 1000 * (1000 - v)));
}

TEST_F(HexPanelTest, SmallFileStaysPut) {
    open(20);
    EXPECT_TRUE(row(0).startsWith(QStringLiteral("000000000:")));
    EXPECT_TRUE(row(1).startsWith(QStringLiteral("000000010:")));
    EXPECT_TRUE(row(2).isEmpty());
    for (int k : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_PageDown}) {
        key(k);
    }
    EXPECT_EQ(panel.offset(), 0);
}
