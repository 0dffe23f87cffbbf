// The output area widget: the first line in its line edit, following the end of a growing
// output, the line about dropped output, selection and typing.
#include "console/ui/outputarea.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(OutputArea, FirstLineIsEditedInPlace) {
    OutputArea area;
    area.resize(600, 300);
    area.show();
    QLineEdit* edit = area.commandEdit();
    area.focusCommand();
    QTest::keyClicks(edit, "uname -a");
    EXPECT_EQ(area.firstLine(), "uname -a");
    QSignalSpy run(&area, &OutputArea::runRequested);
    QSignalSpy stop(&area, &OutputArea::stopRequested);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(run.count(), 1);
    EXPECT_EQ(stop.count(), 1);

    // Output that grows the first line shows in the line edit too.
    area.clearArea();
    area.appendOutput("Linux ");
    area.appendOutput("host\nsecond");
    EXPECT_EQ(edit->text(), "Linux host");
    EXPECT_TRUE(edit->isVisible());
    // Typing while the output has the focus goes to the first line.
    area.setFocus();
    QTest::keyClicks(&area, "!");
    EXPECT_EQ(area.firstLine(), "Linux host!");
}

TEST(OutputArea, FollowsTheEndAndSaysWhatWasDropped) {
    OutputArea area;
    area.resize(600, 300);
    area.show();
    area.setDroppedText(
        [](qint64 characters, qsizetype) { return QStringLiteral("dropped %1").arg(characters); });
    QString block;
    for (int i = 0; i < 1000; ++i) {
        block += QStringLiteral("line %1\n").arg(i);
    }
    area.appendOutput(block);
    QScrollBar* bar = area.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Scrolled up, the view stays where the user put it.
    bar->setValue(10);
    area.appendOutput(block);
    EXPECT_EQ(bar->value(), 10);
    // After a gap the area starts over below the line about the dropped output.
    area.appendOutput("tail\nend", 5000);
    EXPECT_EQ(area.text().text(), "end");
    EXPECT_EQ(area.text().dropped(), 2 * block.size() + 5000 + 5);
    EXPECT_EQ(area.topRow(), 0);
}

TEST(OutputArea, SelectAllCopiesTheWholeText) {
    OutputArea area;
    area.resize(600, 300);
    area.show();
    area.appendOutput("a\tb\nsecond line\n\x01");
    area.selectAll();
    EXPECT_EQ(area.selectedText(), "a\tb\nsecond line\n\x01");
}

TEST(OutputArea, HugeFirstLineIsDrawnNotEdited) {
    OutputArea area;
    area.resize(600, 300);
    area.show();
    area.appendOutput(QString(200000, QLatin1Char('x')));
    EXPECT_FALSE(area.commandEdit()->isVisible());
    EXPECT_EQ(area.firstLine().size(), 200000);
    area.clearArea();
    EXPECT_TRUE(area.commandEdit()->isVisible());
}
