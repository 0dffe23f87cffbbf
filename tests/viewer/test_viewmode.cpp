// Which panel a file opens in, by its name alone.
#include "viewer/viewmode.h"

#include <gtest/gtest.h>

using viewer::ViewMode;

TEST(ViewMode, ExtensionDecidesIgnoringCase) {
    struct Case {
        const char* path;
        ViewMode mode;
    };
    const Case cases[] = {
        {"/p/photo.JPG", ViewMode::Picture},
        {"/p/Photo.Jpeg", ViewMode::Picture},
        {"/p/icon.ico", ViewMode::Picture},
        {"/p/scan.TIFF", ViewMode::Picture},
        {"/p/a.webp", ViewMode::Picture},
        {"/p/drawing.emf", ViewMode::Picture},
        {"/p/readme.TXT", ViewMode::Text},
        {"/p/main.c", ViewMode::Text},
        {"/p/x.aposcript", ViewMode::Text},
        {"/p/data.DAT", ViewMode::Text},
        {"/p/main.h", ViewMode::Hex},
        {"/p/main.cpp", ViewMode::Hex},
        {"/p/archive.zip", ViewMode::Hex},
        {"/p/Makefile", ViewMode::Hex},
        {"/p/a.tar.gz", ViewMode::Hex},
        {"/p/photo.jpg.part", ViewMode::Hex},
        {"/p/dir.txt/Makefile", ViewMode::Hex},
        {"/p/.txt", ViewMode::Text},
        {"/p/name.", ViewMode::Hex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(viewer::modeForPath(QString::fromUtf8(c.path)), c.mode);
    }
}
