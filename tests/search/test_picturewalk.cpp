// The picture search's walk: which files it lists, in which order, and how it ends.
#include "search/picturewalk.h"

#include "picturetestfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using search::PictureWalk;

struct WalkOutcome {
    std::vector<QByteArray> relative; // paths below the root, in the order found
    platform::WalkEnd end = platform::WalkEnd::Finished;
};

WalkOutcome walk(const QString& root, const std::atomic<bool>* stop = nullptr,
                 std::function<void(const platform::Path&)> examining = {}) {
    WalkOutcome outcome;
    const platform::Path rootPath = platform::Path::fromString(root);
    PictureWalk::Callbacks callbacks;
    callbacks.found = [&](std::vector<search::FoundPicture>&& batch, int total) {
        for (const auto& picture : batch) {
            outcome.relative.push_back(picture.path.relativeTo(rootPath).bytes());
            EXPECT_EQ(picture.caption, picture.path.fileName());
        }
        EXPECT_EQ(total, int(outcome.relative.size()));
    };
    callbacks.examining = std::move(examining);
    outcome.end = PictureWalk::run(rootPath, stop, callbacks, 0);
    return outcome;
}

TEST(PictureWalk, MasksMatchNamesWithoutRegardToCaseInTheirOrder) {
    const struct {
        const char* name;
        int mask;
    } cases[] = {
        {"a.wmf", 0},  {"a.ICO", 1},     {"a.Gif", 2},      {"a.jpeg", 3},  {"a.bmp", 4},
        {"a.emf", 5},  {"photo.JPG", 6}, {"a.tif", 7},      {"a.TIFF", 8},  {"a.png", 9},
        {"a.raw", 10}, {"a.psp", 11},    {"a.tga", 12},     {"a.webp", 13}, {".jpg", 6},
        {"a.txt", -1}, {"jpg", -1},      {"a.jpg.txt", -1}, {"a.pngx", -1}, {"a.jp", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureWalk::maskIndex(c.name), c.mask) << c.name;
    }
    EXPECT_EQ(PictureWalk::masks().size(), 14u);
}

TEST(PictureWalk, FolderListsItsPicturesMaskByMaskThenItsSubfoldersInTurn) {
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* name : {"b.png", "a.jpg", "c.GIF", "Photo.JPG", "z.jpeg", "notes.txt",
                             "sub/x.jpg", "sub/deeper/y.png", "sub2/y.bmp", "sub2/a.tga"}) {
        const QString path = root + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(writeRawFile(path.toUtf8(), "x"));
    }
    // A folder named like a picture is walked, not listed.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("album.jpg")));
    ASSERT_TRUE(writeRawFile((root + QStringLiteral("/album.jpg/in.png")).toUtf8(), "x"));

    const WalkOutcome outcome = walk(root);
    const std::vector<QByteArray> expected = {
        "c.GIF",     "z.jpeg",           "Photo.JPG",  "a.jpg",     "b.png", "album.jpg/in.png",
        "sub/x.jpg", "sub/deeper/y.png", "sub2/y.bmp", "sub2/a.tga"};
    EXPECT_EQ(outcome.relative, expected);
    EXPECT_EQ(outcome.end, platform::WalkEnd::Finished);
}

TEST(PictureWalk, NamesKeepTheirBytesAndLinksToPicturesAreListedOnce) {
    QTemporaryDir dir;
    const QByteArray root = dir.path().toUtf8();
    ASSERT_TRUE(writeRawFile(root + "/line\nbreak.png", "x"));
    ASSERT_TRUE(writeRawFile(root + "/bad\xff\xfe.jpg", "x"));
    ASSERT_TRUE(writeRawFile(root + "/real.png", "x"));
    ASSERT_EQ(::symlink("real.png", (root + "/link.png").constData()), 0);
    ASSERT_EQ(::symlink("missing.png", (root + "/dangling.png").constData()), 0);
    ASSERT_EQ(::mkfifo((root + "/pipe.jpg").constData(), 0644), 0);
    // A link to a folder is not followed.
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/deep")));
    ASSERT_TRUE(writeRawFile(root + "/deep/d.png", "x"));
    ASSERT_EQ(::symlink("deep", (root + "/loop").constData()), 0);

    const WalkOutcome outcome = walk(dir.path());
    const std::vector<QByteArray> expected = {"bad\xff\xfe.jpg", "line\nbreak.png", "link.png",
                                              "real.png", "deep/d.png"};
    EXPECT_EQ(outcome.relative, expected);
    // QTemporaryDir cannot remove a name that is not UTF-8.
    ::unlink(root + "/bad\xff\xfe.jpg");
}

TEST(PictureWalk, UnreadablePicturesAreLeftOut) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    QTemporaryDir dir;
    const QByteArray root = dir.path().toUtf8();
    ASSERT_TRUE(writeRawFile(root + "/locked.png", "x"));
    ASSERT_TRUE(writeRawFile(root + "/open.png", "x"));
    ASSERT_EQ(::chmod((root + "/locked.png").constData(), 0), 0);
    EXPECT_EQ(walk(dir.path()).relative, std::vector<QByteArray>{"open.png"});
}

TEST(PictureWalk, FolderRemovedDuringTheWalkIsPassedOver) {
    QTemporaryDir dir;
    const QByteArray root = dir.path().toUtf8();
    for (const char* sub : {"a", "b", "c"}) {
        ASSERT_TRUE(QDir().mkpath(dir.path() + QLatin1Char('/') + QLatin1String(sub)));
        ASSERT_TRUE(writeRawFile(root + '/' + sub + "/p.png", "x"));
    }
    const WalkOutcome outcome = walk(dir.path(), nullptr, [&](const platform::Path& folder) {
        if (folder.name() == "a") {
            QDir(dir.path() + QStringLiteral("/b")).removeRecursively();
        }
    });
    EXPECT_EQ(outcome.relative, (std::vector<QByteArray>{"a/p.png", "c/p.png"}));
    EXPECT_EQ(outcome.end, platform::WalkEnd::Finished);
}

TEST(PictureWalk, StopEndsTheWalkAndSaysSo) {
    QTemporaryDir dir;
    const QByteArray root = dir.path().toUtf8();
    for (int i = 0; i < 5; ++i) {
        const QByteArray sub = root + "/f" + QByteArray::number(i);
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(sub)));
        ASSERT_TRUE(writeRawFile(sub + "/p.png", "x"));
    }
    std::atomic<bool> stop{false};
    const WalkOutcome outcome = walk(dir.path(), &stop, [&](const platform::Path& folder) {
        if (folder.name() == "f2") {
            stop.store(true);
        }
    });
    EXPECT_EQ(outcome.end, platform::WalkEnd::Stopped);
    EXPECT_EQ(outcome.relative, (std::vector<QByteArray>{"f0/p.png", "f1/p.png"}));
}

} // namespace
