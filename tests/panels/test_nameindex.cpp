// Finding a row by name: exact names before names that differ in case, folders only when
// asked, the first of equal names, and a panel that takes up another panel's listing.
#include "panels/nameindex.h"

#include <gtest/gtest.h>

namespace {

TFileEntry entry(const char* name, bool folder = false) {
    TFileEntry e;
    e.RealName = QString::fromUtf8(name);
    e.IsDir = folder;
    return e;
}

EntryList sample() {
    return EntryList{entry(".."),           entry("Docs", true), entry("docs"),
                     entry("ÄRGER.txt"),    entry("readme"),     entry("readme", true),
                     entry("Straße", true), entry("a")};
}

} // namespace

TEST(NameIndexTest, FindsRowsByName) {
    const EntryList entries = sample();
    const NameIndex index(entries);
    struct Case {
        const char* name;
        bool foldersOnly;
        int row;
        int exactRow;
    } const cases[] = {
        {"..", false, 0, 0},
        {"docs", false, 2, 2},       // the exact name wins over the earlier "Docs"
        {"docs", true, 1, 2},        // a folder only: "Docs", by case
        {"DOCS", false, 1, -1},      // by case: the first of "Docs" and "docs"
        {"ärger.TXT", false, 3, -1}, // case beyond ASCII
        {"readme", false, 4, 4},     // equal names (a shell view): the first
        {"readme", true, 5, 4},      // the first that is a folder
        {"a", true, -1, 7},          // a file, asked as a folder
        {"missing", false, -1, -1},
        {"", false, -1, -1},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(index.find(name, c.foldersOnly), c.row) << c.name << " " << c.foldersOnly;
        EXPECT_EQ(index.findExact(name), c.exactRow) << c.name;
    }
}

TEST(NameIndexTest, AnEmptyListingFindsNothing) {
    const NameIndex none;
    EXPECT_EQ(none.find(QStringLiteral("a")), -1);
    const EntryList empty;
    const NameIndex index(empty);
    EXPECT_TRUE(index.covers(empty));
    EXPECT_EQ(index.find(QStringLiteral("a")), -1);
}

TEST(NameIndexTest, ManyNamesAndRebindingToAnEqualListing) {
    std::vector<TFileEntry> rows;
    for (int i = 0; i < 5000; ++i) {
        rows.push_back(entry(QStringLiteral("File%1.txt").arg(i).toUtf8().constData()));
    }
    const EntryList own(rows);
    NameIndex index(own);
    const EntryList other(rows);
    EXPECT_FALSE(index.covers(other));
    // The other panel's listing holds the same names in the same rows: the index serves it,
    // and the listing it was built on can go.
    index.rebind(other);
    EXPECT_TRUE(index.covers(other));
    for (int i : {0, 1, 2500, 4999}) {
        EXPECT_EQ(index.find(QStringLiteral("file%1.TXT").arg(i)), i);
        EXPECT_EQ(index.findExact(QStringLiteral("File%1.txt").arg(i)), i);
    }
    EXPECT_EQ(index.find(QStringLiteral("File5000.txt")), -1);
}

// Names without regard to case are hashed four characters at a time, folding A to Z on the
// way: the characters next to them ('@', '[', '`', '{') stay, and a name whose letters beyond
// ASCII start only after the first four is still found by case.
TEST(NameIndexTest, CaseIsFoldedOnlyForLettersWhereverTheyStand) {
    const EntryList entries{entry("@AZ[.Txt"), entry("Report_Über_2024.PDF"),
                            entry("ABCDEFGHIJKLMNOPQ"), entry("x")};
    const NameIndex index(entries);
    struct Case {
        const char* name;
        int row;
    } const cases[] = {
        {"@az[.tXT", 0},
        {"`az{.txt", -1},
        {"@AZ[.TXT", 0},
        {"report_über_2024.pdf", 1},
        {"REPORT_ÜBER_2024.pdf", 1},
        {"abcdefghijklmnopq", 2},
        {"abcdefghijklmnop", -1},
        {"X", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(index.find(QString::fromUtf8(c.name)), c.row) << c.name;
    }
}
