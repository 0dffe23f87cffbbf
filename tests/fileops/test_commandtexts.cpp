#include "fileops/commandtexts.h"
#include "fileops/selectionlist.h"

#include "panels/panelstate.h"

#include <gtest/gtest.h>

namespace {

QStringList numbered(int n) {
    QStringList names;
    for (int i = 1; i <= n; ++i) {
        names.push_back(QStringLiteral("f%1").arg(i));
    }
    return names;
}

} // namespace

TEST(CommandTexts, CopySummaryShowsAtMostTwoNamesAndTheCount) {
    struct Case {
        bool english;
        int count;
        QString expected;
    };
    const Case cases[] = {
        {true, 1, "\rDestination:\r/d/\r\rSource:\r/s/f1\r\r1 Object"},
        {true, 2, "\rDestination:\r/d/\r\rSource:\r/s/f1\r/s/f2\r\r\r2 Object"},
        {true, 3, "\rDestination:\r/d/\r\rSource:\r/s/f1\r/s/f2\r\r...\r\r∑ 3 Objects"},
        {false, 1, "\rCél:\r/d/\r\rForrás:\r/s/f1\r\r1 objektum"},
        {false, 12, "\rCél:\r/d/\r\rForrás:\r/s/f1\r/s/f2\r\r...\r\r∑ 12 objektum"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandTexts(c.english).copySummary("/d/", "/s/", numbered(c.count)), c.expected)
            << c.count;
    }
}

TEST(CommandTexts, MoveListingStopsAfterNinePaths) {
    QString nine;
    for (int i = 1; i <= 9; ++i) {
        nine += QStringLiteral("\r/s/f%1").arg(i);
    }
    EXPECT_EQ(CommandTexts(true).moveListing("/s/", numbered(9)), "\r" + nine + "\r\r9 Object");
    EXPECT_EQ(CommandTexts(true).moveListing("/s/", numbered(10)),
              "\r" + nine + "\r...\r\r∑ 10 Objects");
}

TEST(CommandTexts, DeleteListingCountsTheListsSelectedRows) {
    EXPECT_EQ(CommandTexts(true).deleteListing("/s/", numbered(1), 1), "\r/s/f1\r\r\t1 Object");
    // ".." selected with one file: the list counts two rows, so the plural line shows.
    EXPECT_EQ(CommandTexts(true).deleteListing("/s/", numbered(1), 2), "\r/s/f1\r\r\t∑ 1 Objects");
    QString nine;
    for (int i = 1; i <= 9; ++i) {
        nine += QStringLiteral("/s/f%1\r").arg(i);
    }
    EXPECT_EQ(CommandTexts(true).deleteListing("/s/", numbered(10), 10),
              "\r" + nine + "\r\t∑ 10 Objects\r...");
}

TEST(CommandTexts, FixedTextsInBothLanguages) {
    const CommandTexts en(true);
    const CommandTexts hu(false);
    EXPECT_EQ(en.copyNothingSelected(), "Not file selected!\r\n");
    EXPECT_EQ(hu.copyNothingSelected(), "Nincs file kivalasztva!\r\n");
    EXPECT_EQ(en.nothingSelected(), "No files selected!");
    EXPECT_EQ(hu.nothingSelected(), "Nincs file kiválasztva!");
    EXPECT_EQ(en.copyTitle(), "Enable copying");
    EXPECT_EQ(hu.copyTitle(), "Másolás jóváhagyása");
    EXPECT_EQ(en.moveQuestion(), "Are you sure you want to move?");
    EXPECT_EQ(hu.moveQuestion(), "Valóban áthelyezi?");
    EXPECT_EQ(en.deleteQuestion(), "Are you sure delete?");
    EXPECT_EQ(hu.deleteQuestion(), "Valóban törli?");
    EXPECT_EQ(en.newFolderTitle(), "Create new folder");
    EXPECT_EQ(hu.newFolderTitle(), "Új könyvtár létehozása");
    EXPECT_EQ(en.workerRunning(),
              "The process is not finished yet,\rPlease close the running process!");
    EXPECT_EQ(hu.workerRunning(), "A folyamat még fut\rkilépés előtt kérem zárja be!");
    // The counts and the new folder's refusals speak the interface language too.
    EXPECT_EQ(hu.moveListing("/s/", numbered(1)), "\r\r/s/f1\r\r1 objektum");
    EXPECT_EQ(en.invalidName("a:b"), "Invalid name\ra:b");
    EXPECT_EQ(hu.invalidName("a:b"), QString::fromUtf8("Érvénytelen név\ra:b"));
    EXPECT_EQ(en.folderExists("/s/x"), "Directory Exist: \r/s/x");
    EXPECT_EQ(hu.folderExists("/s/x"), QString::fromUtf8("A könyvtár már létezik: \r/s/x"));
}

TEST(CommandTexts, ForbiddenCharactersOfFolderNames) {
    for (const char* bad : {"a*", "a?", "a/b", "a\"", "a<", "a>", "a|", "c:d"}) {
        EXPECT_TRUE(CommandTexts::hasForbiddenCharacter(QString::fromUtf8(bad))) << bad;
    }
    EXPECT_FALSE(CommandTexts::hasForbiddenCharacter("a\\b"));
    EXPECT_FALSE(CommandTexts::hasForbiddenCharacter("új mappa.2"));
}

TEST(SelectionList, SelectedNamesInRowOrderWithoutTheParent) {
    PanelState state;
    state.folder = "/x";
    for (const char* name : {"..", "b", "a", "c"}) {
        TFileEntry e;
        e.RealName = QString::fromUtf8(name);
        state.entries.push_back(e);
    }
    const SelectionList list = SelectionList::of(state, {0, 1, 3, 7});
    EXPECT_EQ(list.folder, "/x/");
    EXPECT_EQ(list.names, QStringList({"b", "c"}));
    EXPECT_EQ(list.fullPaths(), QStringList({"/x/b", "/x/c"}));
}
