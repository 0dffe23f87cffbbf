// The small helpers around the viewer: the check before it opens, writing files whole, the
// names of saved icons and the stored font.
#include "viewer/atomicfile.h"
#include "viewer/iconsavenames.h"
#include "viewer/viewedfile.h"
#include "viewer/viewerfont.h"

#include "viewertestdata.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using viewer::ViewedFile;

TEST(ViewedFile, CheckBeforeViewing) {
    QTemporaryDir dir;
    writeBytes(dir.filePath("file"), QByteArray("x"));
    ASSERT_EQ(::mkfifo(dir.filePath("fifo").toUtf8().constData(), 0644), 0);
    ASSERT_EQ(::symlink("file", dir.filePath("link").toUtf8().constData()), 0);
    const auto busy = [](const QString& path) { return path.endsWith(QLatin1String("file")); };
    EXPECT_EQ(ViewedFile::check(dir.filePath("file")), 0);
    EXPECT_EQ(ViewedFile::check(dir.filePath("link")), 0);
    EXPECT_EQ(ViewedFile::check(dir.filePath("file"), busy), EBUSY);
    EXPECT_EQ(ViewedFile::check(dir.filePath("missing")), ENOENT);
    EXPECT_EQ(ViewedFile::check(dir.filePath("fifo")), ViewedFile::NotRegularFile);
    EXPECT_EQ(ViewedFile::check(QStringLiteral("/dev/null")), ViewedFile::NotRegularFile);
    EXPECT_EQ(ViewedFile::errorText(ENOENT), QStringLiteral("No such file or directory"));
    EXPECT_FALSE(ViewedFile::errorText(ViewedFile::NotRegularFile).isEmpty());
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(dir.filePath("file").toUtf8().constData(), 0), 0);
        EXPECT_EQ(ViewedFile::check(dir.filePath("file")), EACCES);
    }
}

TEST(AtomicFile, WholeOrNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.ico");
    EXPECT_EQ(viewer::AtomicFile::write(path, QByteArray("first")), 0);
    EXPECT_EQ(viewer::AtomicFile::write(path, QByteArray("second")), 0);
    EXPECT_EQ(readAll(path), QByteArray("second"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.ico"});
    EXPECT_EQ(viewer::AtomicFile::write(dir.filePath("missing/out.ico"), "x"), ENOENT);
    // A file in the way of the folder.
    EXPECT_EQ(viewer::AtomicFile::write(path + QStringLiteral("/x.ico"), "x"), ENOTDIR);
    if (::geteuid() != 0) {
        QDir(dir.path()).mkdir(QStringLiteral("locked"));
        ASSERT_EQ(::chmod(dir.filePath("locked").toUtf8().constData(), 0555), 0);
        EXPECT_EQ(viewer::AtomicFile::write(dir.filePath("locked/out.ico"), "x"), EACCES);
        EXPECT_TRUE(QDir(dir.filePath("locked")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST(IconSaveNames, FromTheChosenName) {
    using viewer::IconSaveNames;
    struct Case {
        const char* chosen;
        const char* prefix;
    };
    const Case cases[] = {
        {"/t/out", "/t/out"},         {"/t/out.ico", "/t/out"}, {"/t/out.BMP", "/t/out"},
        {"/t/out.png", "/t/out.png"}, {"/t/.ico", "/t/.ico"},   {"/t/a.ico.ico", "/t/a.ico"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(IconSaveNames::prefix(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.prefix));
    }
    EXPECT_EQ(IconSaveNames::icon(QStringLiteral("/t/out"), 2), QStringLiteral("/t/out-2.ico"));
    EXPECT_EQ(IconSaveNames::numberedBitmap(QStringLiteral("/t/out"), 2),
              QStringLiteral("/t/out2.bmp"));
    EXPECT_EQ(IconSaveNames::bitmap(QStringLiteral("/t/out")), QStringLiteral("/t/out.bmp"));
}

TEST(ViewerFont, StoredSizeOutsideSixToSixteenIsTwelve) {
    QTemporaryDir dir;
    const QString config = dir.filePath("vxcmd.ini");
    EXPECT_EQ(viewer::ViewerFont::stored(config), viewer::ViewerFont::defaults());
    struct Case {
        int stored;
        int shown;
    };
    for (const Case c : {Case{20, 12}, Case{4, 12}, Case{6, 6}, Case{16, 16}, Case{17, 12}}) {
        SCOPED_TRACE(c.stored);
        writeBytes(config, QStringLiteral("[ImageForm]\nName=DejaVu Sans Mono\nsize=%1\nColor=255\n"
                                          "Charset=238\n")
                               .arg(c.stored)
                               .toUtf8());
        const FontSetting font = viewer::ViewerFont::stored(config);
        EXPECT_EQ(font.size, c.shown);
        EXPECT_EQ(font.name, QStringLiteral("DejaVu Sans Mono"));
        EXPECT_EQ(font.charset, 238);
        EXPECT_EQ(viewer::ViewerFont::color(font), QColor(255, 0, 0));
    }
    FontSetting chosen = viewer::ViewerFont::fromFont(QFont(QStringLiteral("Mono"), 30),
                                                      viewer::ViewerFont::defaults());
    EXPECT_EQ(chosen.size, 16);
    QString error;
    ASSERT_TRUE(viewer::ViewerFont::store(config, chosen, &error)) << error.toStdString();
    const QString written = QString::fromUtf8(readAll(config));
    EXPECT_TRUE(written.contains(QStringLiteral("Name=Mono")));
    // The key keeps the spelling it had in the file.
    EXPECT_TRUE(written.contains(QStringLiteral("size=16"), Qt::CaseInsensitive));
}
