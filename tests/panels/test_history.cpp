#include "panels/panelhistory.h"

#include <gtest/gtest.h>

TEST(PanelHistory, NothingIsRecordedBeforeTheMenuWasOpened) {
    PanelHistory history;
    history.restore({"/etc/"});
    EXPECT_FALSE(history.add("/tmp"));
    EXPECT_EQ(history.entries(), QStringList{"/etc/"});
    history.startRecording();
    EXPECT_TRUE(history.add("/tmp"));
    EXPECT_EQ(history.entries(), (QStringList{"/tmp/", "/etc/"}));
}

TEST(PanelHistory, EachFolderOnceNewestFirstCaseKept) {
    PanelHistory history;
    history.startRecording();
    for (const char* folder : {"/home/Anna/Docs/", "/tmp", "/home/Anna/Docs", "/home/anna/docs/"}) {
        history.add(QString::fromUtf8(folder));
    }
    // A folder seen again keeps its place; paths differing in case are different folders.
    EXPECT_EQ(history.entries(), (QStringList{"/home/anna/docs/", "/tmp/", "/home/Anna/Docs/"}));
}

TEST(PanelHistory, ThirtyEntriesAtMost) {
    PanelHistory history;
    history.startRecording();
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
