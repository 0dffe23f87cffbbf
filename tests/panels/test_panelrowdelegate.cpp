// The panel list's own cell painting: it must look exactly as the style draws the same cells,
// and repaint a cell whose text changed under it.
#include "panelfixture.h"
#include "support/fakelauncher.h"
#include "support/fakevolumes.h"
#include "support/panelwait.h"
#include "support/scripteddialogs.h"

#include "panels/panel.h"
#include "panels/ui/panellist.h"
#include "panels/ui/panelrowdelegate.h"

#include "platform/iconlist.h"
#include "platform/shellnamespace.h"

#include <QApplication>
#include <QImage>
#include <QStyledItemDelegate>

class PanelRowDelegateTest : public PanelFixture {
protected:
    PanelRowDelegateTest() {
        platform::Volume root;
        root.mountPoint = QStringLiteral("/");
        volumes.list.push_back({root, platform::SpaceInfo{1000, 2000}});
    }

    // The list as it is on screen now.
    QImage shot() {
        list.viewport()->repaint();
        return list.viewport()->grab().toImage();
    }
    // The same list drawn by the style's item delegate.
    QImage shotByStyle() {
        QStyledItemDelegate plain;
        list.setItemDelegate(&plain);
        const QImage image = shot();
        list.setItemDelegate(&own);
        return image;
    }
    void show(const QString& folder) {
        panel.readFolder(folder);
        ASSERT_TRUE(waitForRead(panel));
        list.setModel(&panel.model());
        list.setItemDelegate(&own);
        list.setColumnWidth(0, 150);
        list.setColumnWidth(1, 40);
        list.setColumnWidth(2, 60);
        list.setColumnWidth(3, 110);
        list.resize(480, 200);
        list.show();
        QApplication::processEvents();
    }

    platform::FakeVolumes volumes;
    platform::ShellNamespace shell{volumes};
    platform::ScriptedDialogs dialogs;
    platform::FakeLauncher launcher;
    platform::IconList icons;
    Panel panel{PanelSide::Left,
                PanelServices{volumes, shell, dialogs, launcher, icons, [] { return true; }}};
    PanelList list;
    PanelRowDelegate own{&list};
};

TEST_F(PanelRowDelegateTest, CellsLookAsTheStyleDrawsThem) {
    makeFolder("f/sub");
    makeFile("f/notes.txt", 12345);
    makeFile("f/picture.png", 7);
    makeFile("f/.hidden", 1);                                                    // dimmed
    makeFile("f/a name far too long to fit into its column of the list.txt", 3); // elided
    makeFile("f/no-extension", 1234567);
    // Names set glyph by glyph: kerned pairs, ligatures, accents, other alphabets; and names
    // left to the text engine: marks, right-to-left scripts.
    for (const char* name : {"AVATAR Wave To.txt", "office fluffy affine.doc", "file0001.txt",
                             "ÁRVÍZTŰRŐ tükörfúrógép.txt", "Привет мир.txt", "Ελληνικά.txt",
                             "(1) [copy] - x_y, 50%.txt", "e\u0301te.txt", "שלום.txt"}) {
        makeFile(QStringLiteral("f/") + QString::fromUtf8(name), 42);
    }
    show(path("f"));
    list.resize(480, 400);
    QApplication::processEvents();
    ASSERT_GE(panel.model().rowCount(), 15);
    // Without a cursor: the cursor is the delegate's own drawing.
    list.setCurrentIndex(QModelIndex());
    const QImage own = shot();
    EXPECT_EQ(own, shotByStyle());
    // A marked row goes through the style in both.
    list.selectionModel()->select(panel.model().index(2, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(shot(), shotByStyle());
    EXPECT_NE(shot(), own);
}

TEST_F(PanelRowDelegateTest, TheCursorFramesTheWholeRowAndAChangedTextIsDrawnAgain) {
    makeFolder("f");
    makeFile("f/a.txt", 1);
    makeFile("f/b.txt", 2);
    show(path("f"));
    const QImage plain = (list.setCurrentIndex(QModelIndex()), shot());
    list.setActive(true);
    list.setCurrentIndex(panel.model().index(1, 2));
    const QImage active = shot();
    const QRect row = list.visualRect(panel.model().index(1, 0))
                          .united(list.visualRect(panel.model().index(1, 4)));
    // The frame runs along the row from the first column to the last, and nothing outside it
    // changed.
    for (int x : {row.left() + 1, row.center().x(), row.right() - 1}) {
        EXPECT_NE(active.pixel(x, row.top()), plain.pixel(x, row.top())) << x;
        EXPECT_NE(active.pixel(x, row.bottom()), plain.pixel(x, row.bottom())) << x;
    }
    const int below = row.bottom() + 3;
    for (int x = 0; x < active.width(); ++x) {
        ASSERT_EQ(active.pixel(x, below), plain.pixel(x, below)) << x;
    }
    // The inactive panel draws another frame.
    list.setActive(false);
    EXPECT_NE(shot(), active);

    // The entry of row 1 gets another name: its cell is drawn with the new text.
    list.setCurrentIndex(QModelIndex());
    const QImage before = shot();
    panel.model().beginUpdate();
    panel.state().entries.sharedAt(1).RealName = QStringLiteral("c.txt");
    panel.model().endUpdate();
    list.setColumnWidth(0, 150);
    EXPECT_NE(shot(), before);
    EXPECT_EQ(shot(), shotByStyle());
}

TEST_F(PanelRowDelegateTest, ARepaintOfPartOfTheListLooksAsAWholeRepaint) {
    makeFolder("f");
    for (int i = 0; i < 8; ++i) {
        makeFile(QStringLiteral("f/file %1 with a name.txt").arg(i), 100 * i);
    }
    show(path("f"));
    list.setActive(true);
    list.setCurrentIndex(panel.model().index(3, 0));
    list.selectionModel()->select(panel.model().index(5, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QImage whole = shot();
    // Two bands of different widths cut the cells of row 2 (and the cursor's row) in half: a
    // cell painted once per band would get its text drawn twice.
    const int width = list.viewport()->width();
    QRegion region;
    for (int row : {2, 3, 5}) {
        const QRect cells = list.visualRect(panel.model().index(row, 0))
                                .united(list.visualRect(panel.model().index(row, 4)));
        const int half = cells.top() + cells.height() / 2;
        region += QRect(0, cells.top(), width, half - cells.top());
        region += QRect(0, half, width / 2, cells.bottom() - half + 1);
    }
    ASSERT_GE(region.rectCount(), 6);
    QImage part = whole;
    // The region's top left corner goes to the offset given.
    list.viewport()->render(&part, region.boundingRect().topLeft(), region);
    EXPECT_EQ(part, whole);
}
