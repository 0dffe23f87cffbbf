// What the panels show after a copy, in the background or in the foreground.
#include "commandsfixture.h"

#include <QFileInfo>

namespace {

class CopyRefreshTest : public CommandsFixture {
protected:
    CopyRefreshTest() {
        makeFolder("both");
        makeFile("both/a.txt", "aaa");
        makeFile("both/b.txt", "bbb");
        show(left, path("both"));
        show(right, path("both"));
        settings.confirmCopy = false;
    }
};

// Copied onto its own folder with "keep both", the new item belongs in both lists, and the
// source list's cursor comes back to the row number it was on.
TEST_F(CopyRefreshTest, CopyOntoTheSameFolderShowsTheNewItemInBothPanels) {
    for (const bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "background" : "foreground");
        settings.threadCopy = threaded;
        QFile::remove(path("both/a (2).txt"));
        show(left, path("both"));
        show(right, path("both"));
        const int before = rowOf(left, "a.txt");
        left.selectRow(before);
        ui.conflictAnswers = {{platform::ConflictAction::KeepBoth, false}};
        commands->MasolasActionExecute();
        ASSERT_TRUE(waitForWorkers());
        ASSERT_TRUE(QFileInfo::exists(path("both/a (2).txt")));
        EXPECT_TRUE(names(right).contains("a (2).txt"));
        EXPECT_TRUE(names(left).contains("a (2).txt"));
        EXPECT_EQ(left.currentRow(), before);
    }
}

// Into another folder the source list is left as it was, marks included.
TEST_F(CopyRefreshTest, CopyElsewhereKeepsTheSourceSelection) {
    makeFolder("other");
    show(right, path("other"));
    settings.threadCopy = false;
    select(left, {"a.txt", "b.txt"});
    commands->MasolasActionExecute();
    ASSERT_TRUE(waitForWorkers());
    EXPECT_TRUE(names(right).contains("b.txt"));
    EXPECT_EQ(left.selectedRows().size(), 2u);
}

} // namespace
