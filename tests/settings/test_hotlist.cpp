// The folder hotlist: adding, removing, renaming and ordering its entries, and its section of
// the configuration file, which reads back in its order whatever the names hold.
#include "settings/hotlist.h"
#include "settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

std::vector<QString> names(const Hotlist& list) {
    std::vector<QString> out;
    for (const HotlistEntry& e : list.entries()) {
        out.push_back(e.name);
    }
    return out;
}

} // namespace

TEST(Hotlist, AddKeepsOneEntryPerFolderAndNamesItByItsLastComponent) {
    Hotlist list;
    EXPECT_EQ(list.add("/home/u/src/"), 0);
    EXPECT_EQ(list.add("/"), 1);
    EXPECT_EQ(list.add("::trash", "Trash"), 2);
    // The same folder with or without its slash keeps its entry and its name.
    EXPECT_EQ(list.add("/home/u/src", "other"), 0);
    EXPECT_EQ(list.add(""), -1);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.entries()[0], (HotlistEntry{"src", "/home/u/src"}));
    EXPECT_EQ(list.entries()[1], (HotlistEntry{"/", "/"}));
    EXPECT_EQ(list.indexOf("/home/u/src/"), 0);
    EXPECT_EQ(list.indexOf("/home/u"), -1);
    // Paths keep their case.
    EXPECT_EQ(list.add("/home/u/SRC"), 3);

    for (int i = list.count(); i < Hotlist::MaxEntries; ++i) {
        ASSERT_GE(list.add("/f" + QString::number(i)), 0);
    }
    EXPECT_EQ(list.add("/one/too/many"), -1);
}

TEST(Hotlist, RemoveRenameAndMove) {
    Hotlist list;
    for (const char* f : {"/a", "/b", "/c", "/d"}) {
        list.add(f);
    }
    struct Step {
        const char* what;
        std::function<int(Hotlist&)> step;
        int result;
        std::vector<QString> after;
    };
    const Step steps[] = {
        {"down one", [](Hotlist& l) { return l.move(0, 1); }, 1, {"b", "a", "c", "d"}},
        {"up past the top", [](Hotlist& l) { return l.move(2, -5); }, 0, {"c", "b", "a", "d"}},
        {"down past the end", [](Hotlist& l) { return l.move(1, 9); }, 3, {"c", "a", "d", "b"}},
        {"rename",
         [](Hotlist& l) { return int(l.rename(1, "Alpha & co")); },
         1,
         {"c", "Alpha & co", "d", "b"}},
        {"blank name refused",
         [](Hotlist& l) { return int(l.rename(1, "  ")); },
         0,
         {"c", "Alpha & co", "d", "b"}},
        {"rename out of range",
         [](Hotlist& l) { return int(l.rename(4, "x")); },
         0,
         {"c", "Alpha & co", "d", "b"}},
        {"remove",
         [](Hotlist& l) {
             l.remove(0);
             return l.count();
         },
         3,
         {"Alpha & co", "d", "b"}},
        {"remove out of range",
         [](Hotlist& l) {
             l.remove(7);
             return l.count();
         },
         3,
         {"Alpha & co", "d", "b"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.step(list), s.result);
        EXPECT_EQ(names(list), s.after);
    }
    EXPECT_EQ(list.entries()[0].folder, "/a");
}

TEST(Hotlist, TheSectionReadsBackInItsOrder) {
    Hotlist list;
    list.add("/srv/ a=b;[c]#%20 ", "odd = name [1]");
    list.add("/home/u/Ő\tő");
    list.add("::recent", "Recent");
    list.add("/", "Root");
    IniFile ini;
    list.write(ini);
    IniFile read;
    read.parse(ini.serialize());
    EXPECT_EQ(Hotlist::read(read), list);

    // Written afresh: entries removed since are gone from the file.
    list.remove(0);
    list.write(read);
    IniFile again;
    again.parse(read.serialize());
    EXPECT_EQ(Hotlist::read(again), list);
    EXPECT_FALSE(again.serialize().contains("Folder4"));

    Hotlist empty;
    IniFile none;
    empty.write(none);
    EXPECT_FALSE(none.sectionExists("Hotlist"));
}

TEST(Hotlist, AHandEditedSectionIsReadAsFarAsItMakesSense) {
    IniFile ini;
    ini.parse("[hotlist]\nfolder1=/x/\nName1=X\nFolder2=/y\nFolder3=/x\nName3=again\n"
              "Folder4=/z\nName4=\nFolder6=/after/the/gap\n");
    const Hotlist list = Hotlist::read(ini);
    // A missing name is the folder's last component; a folder listed already is left out; a
    // gap in the numbers ends the list.
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.entries()[0], (HotlistEntry{"X", "/x"}));
    EXPECT_EQ(list.entries()[1], (HotlistEntry{"y", "/y"}));
    EXPECT_EQ(list.entries()[2], (HotlistEntry{"z", "/z"}));
}
