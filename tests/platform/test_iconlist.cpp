#include "platform/iconlist.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::IconList;

TEST(IconList, FixedIconsAndOwnImages) {
    const IconList icons;
    EXPECT_EQ(icons.count(), 7);
    for (int i = 0; i < icons.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(icons.icon(i).isNull());
    }
    for (int own : {IconList::SortUp, IconList::SortDown, IconList::ParentFolder,
                    IconList::LinkFolder, IconList::FontFile}) {
        SCOPED_TRACE(own);
        const QList<QSize> sizes = icons.icon(own).availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(16, 16)));
        EXPECT_TRUE(sizes.contains(QSize(32, 32)));
        // Something is drawn: not every pixel is transparent.
        const QImage image = icons.icon(own).pixmap(16, 16).toImage();
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y) {
            for (int x = 0; x < image.width() && !painted; ++x) {
                painted = qAlpha(image.pixel(x, y)) != 0;
            }
        }
        EXPECT_TRUE(painted);
    }
    // The up and down arrows differ.
    EXPECT_NE(icons.icon(IconList::SortUp).pixmap(16, 16).toImage(),
              icons.icon(IconList::SortDown).pixmap(16, 16).toImage());
    // Out of range falls back to the generic file icon instead of failing.
    EXPECT_FALSE(icons.icon(-1).isNull());
    EXPECT_FALSE(icons.icon(1000).isNull());
}

TEST(IconList, ThemeIsSetWhenNoneIs) {
    const IconList icons;
    EXPECT_FALSE(QIcon::themeName().isEmpty());
    EXPECT_TRUE(QIcon::hasThemeIcon("folder")) << QIcon::themeName().toStdString();
}

TEST(IconList, MimeIconsByNameOnlyOneIndexPerIcon) {
    IconList icons;
    EXPECT_EQ(IconList::mimeTypeForFileName("notes.txt"), "text/plain");
    EXPECT_EQ(IconList::mimeTypeForFileName("no-extension-at-all"), "");

    const int text = icons.indexForFileName("notes.txt");
    EXPECT_GE(text, 7);
    const int afterFirst = icons.count();
    EXPECT_EQ(icons.indexForFileName("README.TXT"), text);
    EXPECT_EQ(icons.indexForFileName("other.txt"), text);
    EXPECT_EQ(icons.count(), afterFirst); // no new icon for the same type

    const int picture = icons.indexForFileName("photo.png");
    EXPECT_NE(picture, text);
    EXPECT_EQ(icons.indexForFileName("scan.PNG"), picture);

    // Two types drawn with the same theme icon share the index.
    const int archiveIcon = icons.indexForIconName("package-x-generic");
    EXPECT_EQ(icons.indexForIconName("package-x-generic"), archiveIcon);

    EXPECT_EQ(icons.indexForFileName("data.qqqzzz"), IconList::GenericFile);
    EXPECT_EQ(icons.indexForIconName("no-such-icon-in-any-theme"), IconList::GenericFile);
    EXPECT_EQ(icons.indexForMimeType(""), IconList::GenericFile);
}

TEST(IconList, ContentIsNeverRead) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // A PNG picture named like a text file is a text file here.
    const QString path = tmp.path() + "/picture.txt";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    f.close();
    IconList icons;
    EXPECT_EQ(IconList::mimeTypeForFileName(path), "text/plain");
    EXPECT_EQ(icons.indexForFileName(path), icons.indexForFileName("x.txt"));
}

// Types are kept per extension: a name whose type its other parts decide must still get its
// own, whichever name of the extension came first.
TEST(IconList, NamesTypedBeyondTheirExtensionAreLookedUpInFull) {
    IconList icons;
    const char* names[] = {"plain.gz", "backup.tar.gz", "notes.txt",   "README.txt",    "README",
                           "Makefile", "makefile.am",   "x.am",        "lib.so",        "libz.so.1",
                           "page.1",   "old.txt~",      "source.c",    "source.C",      "SOURCE.c",
                           ".hidden",  "trailing.",     "data.qqqzzz", "archive.TAR.GZ"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(icons.indexForFileName(name),
                  icons.indexForMimeType(IconList::mimeTypeForFileName(name)));
    }
    // The table holds names whose type is not their extension's.
    EXPECT_NE(IconList::mimeTypeForFileName("backup.tar.gz"),
              IconList::mimeTypeForFileName("plain.gz"));
    EXPECT_NE(IconList::mimeTypeForFileName("source.C"), IconList::mimeTypeForFileName("x.c"));
}
