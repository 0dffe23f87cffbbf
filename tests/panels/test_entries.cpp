#include "panels/entrysorter.h"
#include "panels/folderreader.h"
#include "panels/rowformatter.h"
#include "panels/statusline.h"
#include "panels/wildcardmask.h"

#include "platform/attributes.h"
#include "platform/iconlist.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

TFileEntry file(const QString& name, double size = 0, std::int64_t date = 0, int attr = 0x20) {
    TFileEntry e;
    e.RealName = name;
    FolderReader::fillNameParts(e);
    e.IsFile = true;
    e.size = size;
    e.date_tim = date;
    e.attr = attr;
    return e;
}

TFileEntry folder(const QString& name) {
    TFileEntry e;
    e.RealName = name;
    FolderReader::fillNameParts(e);
    e.IsDir = true;
    e.attr = 0x10;
    return e;
}

QStringList names(const std::vector<TFileEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) {
        out << e.RealName;
    }
    return out;
}

} // namespace

TEST(NameParts, SplitsAtTheLastDot) {
    struct Case {
        const char* name;
        const char* description;
        const char* kit;
    } cases[] = {
        {"archive.tar.gz", "archive.tar", "gz"},
        {"README", "", ""},
        {".bashrc", "", ""},
        {"Photo.JPG", "Photo", "jpg"},
        {"my.folder", "my", "folder"},
        {"trailing.", "", ""},
        {"..", "", ""},
    };
    for (const Case& c : cases) {
        TFileEntry e;
        e.RealName = QString::fromUtf8(c.name);
        FolderReader::fillNameParts(e);
        EXPECT_EQ(e.Description(), QString::fromUtf8(c.description)) << c.name;
        EXPECT_EQ(e.kit, QString::fromUtf8(c.kit)) << c.name;
    }
}

TEST(WildcardMask, MatchesWithoutRegardToCase) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "anything", true},    {"*.*", "noext", true},
        {"*.txt", "a.TXT", true},   {"*.txt", "a.txt.bak", false},
        {"*.txt", "..", false},     {"?.c", "x.c", true},
        {"?.c", "xy.c", false},     {"ÁRVÍZ*", "árvíztűrő.doc", true},
        {"?.c", "é.c", true},       {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false}, {"", "x", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WildcardMask(QString::fromUtf8(c.mask)).matches(c.name), c.match)
            << c.mask << " " << c.name;
    }
}

TEST(EntrySorter, ColumnsAndDirectionFlags) {
    std::vector<TFileEntry> base{file("b.txt", 30, 3000), file("A.jpg", 10, 1000),
                                 file("c.cpp", 20, 2000)};
    struct Case {
        int column;
        bool flag;
        QStringList expected;
    } cases[] = {
        {0, false, {"A.jpg", "b.txt", "c.cpp"}}, {0, true, {"c.cpp", "b.txt", "A.jpg"}},
        {1, true, {"c.cpp", "A.jpg", "b.txt"}},  {1, false, {"b.txt", "A.jpg", "c.cpp"}},
        {2, false, {"A.jpg", "c.cpp", "b.txt"}}, {2, true, {"b.txt", "c.cpp", "A.jpg"}},
        {3, false, {"A.jpg", "c.cpp", "b.txt"}}, {3, true, {"b.txt", "c.cpp", "A.jpg"}},
    };
    for (const Case& c : cases) {
        auto entries = base;
        EntrySorter::sort(entries, c.column, c.flag, false);
        EXPECT_EQ(names(entries), c.expected) << "column " << c.column << " flag " << c.flag;
    }
}

TEST(EntrySorter, FoldersFirstAndParentAlwaysOnTop) {
    std::vector<TFileEntry> entries{file("a.txt"), folder("zeta"), folder(".."), folder("alpha"),
                                    file("b.txt")};
    EntrySorter::sort(entries, 0, true, true);
    EXPECT_EQ(names(entries), (QStringList{"..", "zeta", "alpha", "b.txt", "a.txt"}));

    // Without subfolders the parent entry still leads.
    std::vector<TFileEntry> flat{file("b"), folder(".."), file("a")};
    EntrySorter::sort(flat, 2, true, false);
    EXPECT_EQ(flat.front().RealName, "..");
}

TEST(EntrySorter, AttributeColumnSensesAreReversed) {
    std::vector<TFileEntry> entries{file("x", 0, 0, 0x21), file("y", 0, 0, 0x20),
                                    file("z", 0, 0, 0x27)};
    EntrySorter::sort(entries, 4, true, false);
    EXPECT_EQ(names(entries), (QStringList{"y", "x", "z"}));
    EntrySorter::sort(entries, 4, false, false);
    EXPECT_EQ(names(entries), (QStringList{"z", "x", "y"}));
}

// The first eight bytes of a name's key decide most comparisons; names that share them, end
// within them or differ only after them still come in byte order of the whole key.
TEST(EntrySorter, NamesThatShareTheirFirstEightBytes) {
    const QStringList expected{"abcdefg",      "abcdefgg",  "abcdefgh",
                               "abcdefgh.txt", "abcdefghA", "abcdefghi"};
    for (int start = 0; start < int(expected.size()); ++start) {
        std::vector<TFileEntry> entries;
        for (int i = 0; i < int(expected.size()); ++i) {
            entries.push_back(file(expected[(start + i * 5) % int(expected.size())]));
        }
        EntrySorter::sort(entries, 0, false, false);
        EXPECT_EQ(names(entries), expected) << "start " << start;
        EntrySorter::sort(entries, 0, true, false);
        QStringList reversed = expected;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(names(entries), reversed) << "start " << start;
    }
}

// Equal keys come by name, A to Z in either direction, whatever order the reader met them in;
// names that differ only in case still get one order.
TEST(EntrySorter, EqualKeysComeByName) {
    const std::vector<TFileEntry> base{file("m.txt", 5, 7),  file("B.doc", 5, 7),
                                       file("zz.log", 9, 9), file("a.txt", 5, 7),
                                       file("Docs", 1, 1),   file("docs", 1, 1)};
    struct Case {
        int column;
        bool flag;
        QStringList expected;
    } cases[] = {
        {2, false, {"Docs", "docs", "a.txt", "B.doc", "m.txt", "zz.log"}},
        {2, true, {"zz.log", "a.txt", "B.doc", "m.txt", "Docs", "docs"}},
        {3, true, {"zz.log", "a.txt", "B.doc", "m.txt", "Docs", "docs"}},
        {4, false, {"a.txt", "B.doc", "Docs", "docs", "m.txt", "zz.log"}},
        {1, true, {"Docs", "docs", "B.doc", "zz.log", "a.txt", "m.txt"}},
        {0, false, {"a.txt", "B.doc", "Docs", "docs", "m.txt", "zz.log"}},
    };
    for (const Case& c : cases) {
        for (int start = 0; start < 3; ++start) {
            auto entries = base;
            std::rotate(entries.begin(), entries.begin() + start * 2, entries.end());
            EntrySorter::sort(entries, c.column, c.flag, false);
            EXPECT_EQ(names(entries), c.expected) << "column " << c.column << " flag " << c.flag;
            for (size_t i = 1; i < entries.size(); ++i) {
                EXPECT_LT(EntrySorter::compare(entries[i - 1], entries[i], c.column, c.flag, false),
                          0)
                    << entries[i - 1].RealName.toStdString() << " column " << c.column;
            }
        }
    }
}

TEST(RowFormatter, RowsOfEachKind) {
    PanelState panel;
    const std::int64_t when = QDateTime(QDate(2024, 4, 8), QTime(14, 5)).toMSecsSinceEpoch();

    TFileEntry parent = folder("..");
    parent.date_tim = when;
    RowText r = RowFormatter::format(panel, parent, 0);
    EXPECT_EQ(r.caption, "[..]");
    EXPECT_EQ(r.columns[1], "<DIR>");
    EXPECT_EQ(r.columns[2], "2024.04.08 14:05");
    EXPECT_EQ(r.columns[3], "");

    TFileEntry report = file("report.txt", 1234567, when, 0x21);
    r = RowFormatter::format(panel, report, 1);
    EXPECT_EQ(r.caption, "report");
    EXPECT_EQ(r.columns[0], "txt");
    EXPECT_EQ(r.columns[1], "1,234,567");
    EXPECT_EQ(r.columns[3], "ra---");
    EXPECT_FALSE(r.dimmed);

    TFileEntry hidden = file(".profile", 0, TFileEntry::NoDate, 0x22);
    r = RowFormatter::format(panel, hidden, 2);
    EXPECT_EQ(r.caption, ".profile");
    EXPECT_EQ(r.columns[2], "");
    EXPECT_EQ(r.columns[3], "-ah--");
    EXPECT_TRUE(r.dimmed);

    TFileEntry sub = folder("sub");
    sub.SpaceMegyomva = true;
    sub.sumsize = 4096;
    sub.ItemIndex = 3;
    EXPECT_EQ(RowFormatter::format(panel, sub, 3).columns[1], "4,096");
    EXPECT_EQ(RowFormatter::format(panel, sub, 4).columns[1], "<DIR>");
    sub.SymLink = true;
    EXPECT_EQ(RowFormatter::format(panel, sub, 4).columns[1], "<LNK>");
    EXPECT_EQ(RowFormatter::format(panel, sub, 4).image, platform::IconList::LinkFolder);

    panel.shellMode = true;
    r = RowFormatter::format(panel, hidden, 2);
    EXPECT_EQ(r.columns[3], "-----");
    EXPECT_FALSE(r.dimmed);

    EXPECT_EQ(RowFormatter::attributeText(0x4000 | 0x4 | 0x2 | 0x20 | 0x1), "rahse");
}

TEST(RowFormatter, DatesBefore1970AreShown) {
    const auto ms = [](int year, int month, int day, int hour, int minute, int msec = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute).addMSecs(msec))
            .toMSecsSinceEpoch();
    };
    const std::vector<std::pair<std::int64_t, QString>> cases = {
        {ms(1969, 7, 20, 20, 17), "1969.07.20 20:17"},
        {ms(1901, 12, 14, 8, 45), "1901.12.14 08:45"},
        {ms(1969, 12, 31, 23, 59, 59500), "1969.12.31 23:59"},
        {ms(1970, 1, 1, 0, 0), "1970.01.01 00:00"},
        {TFileEntry::NoDate, ""},
    };
    // Twice: the second round is answered from the texts kept for recent seconds.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [when, text] : cases) {
            EXPECT_EQ(RowFormatter::dateText(when), text) << when;
        }
    }
}

TEST(StatusLine, WithAndWithoutSubfolders) {
    PanelState panel;
    panel.entries = {folder(".."), folder("sub"), file("a.txt", 2048), file("b.txt", 4096)};
    panel.entries[1].sumsize = 10240;
    panel.folderCount = 1;
    panel.fileCount = 2;
    panel.sizeSumKB = 6;
    EXPECT_EQ(StatusLine::text(panel, {0, 1, 2}, "file", "folder"),
              "12 k / 16 / k - 1 / 2 file 1 / 1 folder");

    panel.entries.erase(panel.entries.begin() + 1);
    panel.folderCount = 0;
    EXPECT_EQ(StatusLine::text(panel, {1, 2}, "fájl", "mappa"), "6 k / 6 / k - 2 / 2 fájl");

    panel.entries.clear();
    EXPECT_EQ(StatusLine::text(panel, {}, "f", "d"), "");
}

TEST(StatusLine, DriveSizeLabel) {
    EXPECT_EQ(StatusLine::driveSizeLabel("/", 1024.0 * 1536, 1024.0 * 4096, "free of ", "total"),
              "/  1,536.00 KB free of 4,096.00 KB total");
    EXPECT_EQ(StatusLine::driveSizeLabel("/mnt/x", std::nullopt, std::nullopt, "a", "b"), "/mnt/x");
}
