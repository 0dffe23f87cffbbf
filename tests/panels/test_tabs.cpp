#include "panels/paneltabs.h"

#include <gtest/gtest.h>

namespace {

QStringList targetsOf(const PanelTabs& tabs) {
    return tabs.targets();
}

} // namespace

TEST(PanelTabs, FirstTabIsThePanelsFolderLaterOnesCopyTheActiveTab) {
    PanelTabs tabs;
    EXPECT_EQ(tabs.active(), -1);
    ASSERT_TRUE(tabs.add("/home/anna/", "anna"));
    EXPECT_EQ(tabs.at(0), (PanelTabs::Tab{"/home/anna/", "anna"}));

    // The panel moved on; a second tab copies the active one, which stays active.
    tabs.rewriteActive("/home/anna/docs/", "docs");
    ASSERT_TRUE(tabs.add("/ignored/", "ignored"));
    EXPECT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.active(), 0);
    EXPECT_EQ(tabs.at(1), (PanelTabs::Tab{"/home/anna/docs/", "docs"}));

    // Navigation changes only the active tab.
    ASSERT_TRUE(tabs.setActive(1));
    tabs.rewriteActive("::trash", "Trash");
    EXPECT_EQ(targetsOf(tabs), (QStringList{"/home/anna/docs/", "::trash"}));
    EXPECT_EQ(tabs.captions(), (QStringList{"docs", "Trash"}));
    EXPECT_TRUE(PanelTabs::isPlace(tabs.at(1).target));
    EXPECT_FALSE(tabs.setActive(2));
    EXPECT_EQ(tabs.active(), 1);
}

TEST(PanelTabs, AtMost255Tabs) {
    PanelTabs tabs;
    for (int i = 0; i < PanelTabs::MaxTabs; ++i) {
        ASSERT_TRUE(tabs.add("/", "/"));
    }
    EXPECT_FALSE(tabs.add("/", "/"));
    EXPECT_EQ(tabs.count(), 255);

    QStringList many;
    for (int i = 0; i < 300; ++i) {
        many << QString("/f%1").arg(i);
    }
    tabs.restore(many, {}, 3);
    EXPECT_EQ(tabs.count(), 255);
    EXPECT_EQ(tabs.active(), 3);
    EXPECT_EQ(tabs.at(7).caption, "f7");
}

TEST(PanelTabs, RemovingTabs) {
    struct Case {
        const char* name;
        int active;
        std::optional<QString> opened; // the tab that is opened after the removal
        QStringList left;
    };
    const Case cases[] = {
        {"first", 0, QString("/b"), {"/b", "/c"}},
        {"middle", 1, QString("/c"), {"/a", "/c"}},
        {"last", 2, QString("/b"), {"/a", "/b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelTabs tabs;
        tabs.restore({"/a", "/b", "/c"}, {}, c.active);
        EXPECT_EQ(tabs.removeActive(), c.opened);
        EXPECT_EQ(tabs.targets(), c.left);
        EXPECT_EQ(tabs.at(tabs.active()).target, *c.opened);
    }

    PanelTabs one;
    one.add("/a", "a");
    EXPECT_EQ(one.removeActive(), std::nullopt); // the panel stays where it is
    EXPECT_TRUE(one.isEmpty());
    EXPECT_EQ(one.removeActive(), std::nullopt);
    one.rewriteActive("/x", "x"); // no tabs: nothing to follow
    EXPECT_TRUE(one.isEmpty());

    PanelTabs all;
    all.restore({"/a", "/b"}, {"A", "B"}, 1);
    all.clear();
    EXPECT_TRUE(all.isEmpty());
    EXPECT_EQ(all.active(), -1);
}

TEST(PanelTabs, RestoreKeepsCaptionsAndRepairsTheActiveIndex) {
    PanelTabs tabs;
    tabs.restore({"/", "/media/usb", "/home/anna/Projects"}, {"/", "usb", ""}, 256);
    EXPECT_EQ(tabs.active(), 0);
    EXPECT_EQ(tabs.captions(), (QStringList{"/", "usb", "Projects"}));
    tabs.restore({"/a"}, {}, -1);
    EXPECT_EQ(tabs.active(), 0);
}

TEST(PanelTabs, CaptionsAreShortenedWithAnEllipsis) {
    const QChar e(0x2026);
    struct Case {
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"docs", "docs"},
        {"/", "/"},
        {"/home/anna/x", "/home/anna/x"},
        {"/home/anna/projects/very/deep/tandrel-folder",
         "/home/" + QString(e) + "/deep/tandrel-folder"},
        {QString(40, 'n'), QString(14, 'n') + e + QString(15, 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString shortened = PanelTabs::shortened(c.text);
        EXPECT_EQ(shortened, c.expected);
        EXPECT_LE(shortened.size(), PanelTabs::MaxCaptionLength);
    }
    PanelTabs tabs;
    tabs.add("/x", QString(50, 'a'));
    EXPECT_EQ(tabs.at(0).caption.size(), PanelTabs::MaxCaptionLength);

    EXPECT_EQ(PanelTabs::folderCaption("/"), "/");
    EXPECT_EQ(PanelTabs::folderCaption("/media/usb/"), "usb");
    EXPECT_EQ(PanelTabs::folderCaption("/home/Anna"), "Anna");
}
