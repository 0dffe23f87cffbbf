#include "panels/navigationtrail.h"
#include "panels/panelhistory.h"

#include <gtest/gtest.h>

TEST(PanelHistory, RecordsFromTheFirstFolderOn) {
    PanelHistory history;
    history.restore({"/etc/"});
    EXPECT_TRUE(history.add("/tmp"));
    EXPECT_EQ(history.entries(), (QStringList{"/tmp/", "/etc/"}));
    EXPECT_FALSE(history.add(QString()));
}

TEST(PanelHistory, EachFolderOnceNewestFirstCaseKept) {
    PanelHistory history;
    for (const char* folder : {"/home/Anna/Docs/", "/tmp", "/home/Anna/Docs", "/home/anna/docs/"}) {
        history.add(QString::fromUtf8(folder));
    }
    // A folder seen again keeps its place; paths differing in case are different folders.
    EXPECT_EQ(history.entries(), (QStringList{"/home/anna/docs/", "/tmp/", "/home/Anna/Docs/"}));
}

TEST(PanelHistory, ThirtyEntriesAtMost) {
    PanelHistory history;
    for (int i = 0; i < 31; ++i) {
        history.add(QString("/f%1").arg(i));
    }
    ASSERT_EQ(history.entries().size(), PanelHistory::MaxEntries);
    EXPECT_EQ(history.entries().first(), "/f30/");
    EXPECT_EQ(history.entries().last(), "/f1/");
    // Visiting a folder that is in the full list loses nothing.
    EXPECT_FALSE(history.add("/f15"));
    EXPECT_EQ(history.entries().size(), PanelHistory::MaxEntries);

    QStringList many;
    for (int i = 0; i < 35; ++i) {
        many << QString("/k%1/").arg(i);
    }
    history.restore(many);
    EXPECT_EQ(history.entries(), many.mid(0, 30));
}

TEST(PanelHistory, MenuCaptionShowsAmpersandsAsWritten) {
    EXPECT_EQ(PanelHistory::menuCaption("/music/Simon & Garfunkel/"), "/music/Simon && Garfunkel/");
    EXPECT_EQ(PanelHistory::menuCaption("/plain/"), "/plain/");
}

TEST(NavigationTrail, BackAndForwardLikeABrowser) {
    NavigationTrail trail;
    EXPECT_TRUE(trail.back().isEmpty());
    for (const char* folder : {"/a/", "/b/", "/c/"}) {
        trail.visit(QString::fromUtf8(folder));
    }
    EXPECT_EQ(trail.back(), "/b/");
    trail.visit("/b/"); // the read that going back starts
    EXPECT_EQ(trail.back(), "/a/");
    EXPECT_TRUE(trail.back().isEmpty());
    EXPECT_EQ(trail.forward(), "/b/");
    // Somewhere new from the middle drops the way forward.
    trail.visit("::trash");
    EXPECT_TRUE(trail.forward().isEmpty());
    EXPECT_EQ(trail.back(), "/b/");
    EXPECT_EQ(trail.forward(), "::trash");

    NavigationTrail longTrail;
    for (int i = 0; i < NavigationTrail::MaxEntries + 5; ++i) {
        longTrail.visit(QString("/f%1/").arg(i));
    }
    int steps = 0;
    QString last;
    for (QString t = longTrail.back(); !t.isEmpty(); t = longTrail.back()) {
        last = t;
        ++steps;
    }
    EXPECT_EQ(steps, NavigationTrail::MaxEntries - 1);
    EXPECT_EQ(last, "/f5/");
}
