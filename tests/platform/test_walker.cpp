#include "platform/walker.h"

#include "support/filetrees.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

QByteArray bytes(const QString& path) {
    return QFile::encodeName(path);
}

void writeFile(const QByteArray& path, const QByteArray& content = "x") {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, content.constData(), std::size_t(content.size())), content.size());
    ::close(fd);
}

void makeFolder(const QByteArray& path) {
    ASSERT_EQ(::mkdir(path.constData(), 0755), 0) << path.toStdString();
}

const char* kindName(WalkItem::Kind kind) {
    switch (kind) {
    case WalkItem::Kind::File:
        return "file";
    case WalkItem::Kind::Folder:
        return "folder";
    case WalkItem::Kind::Link:
        return "link";
    case WalkItem::Kind::Other:
        return "other";
    case WalkItem::Kind::Unknown:
        break;
    }
    return "unknown";
}

// One line per visit: "relative kind", with " after", " error=N", " excluded" when set.
std::string describe(const WalkItem& item) {
    std::string line = item.relativeBytes().toByteArray().toStdString();
    line += line.empty() ? "" : " ";
    line += kindName(item.kind);
    if (item.afterContents) {
        line += " after";
    }
    if (item.error != 0) {
        line += " error=" + std::to_string(item.error);
    }
    if (item.excluded) {
        line += " excluded";
    }
    return line;
}

std::vector<std::string> visits(const QByteArray& root, WalkOptions options,
                                const std::function<WalkAction(const WalkItem&)>& answer = {},
                                WalkEnd* end = nullptr) {
    std::vector<std::string> lines;
    options.sorted = true;
    const WalkEnd result = Walker(options).walk(Path::fromBytes(root), [&](const WalkItem& item) {
        lines.push_back(describe(item));
        return answer ? answer(item) : WalkAction::Continue;
    });
    if (end) {
        *end = result;
    }
    return lines;
}

class WalkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = bytes(tmp_.path()) + "/t";
        makeFolder(root_);
    }
    // QTemporaryDir can neither reach deep trees nor remove names that are not UTF-8.
    void TearDown() override { filetrees::removeTree(root_); }
    QByteArray at(const char* relative) const { return root_ + "/" + relative; }

    QTemporaryDir tmp_;
    QByteArray root_;
};

TEST_F(WalkerTest, VisitsFoldersBeforeAndOrAfterTheirContentsInByteOrder) {
    makeFolder(at("a"));
    writeFile(at("a/y"));
    writeFile(at("a/x"));
    writeFile(at("b"));
    writeFile(at("B"));
    writeFile(at("_"));
    writeFile(at("\xe9t\xe9"));
    writeFile(at(".hidden"));
    ASSERT_EQ(::symlink("b", at("link").constData()), 0);

    struct Case {
        const char* name;
        bool before;
        bool after;
        bool hidden;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"before",
         true,
         false,
         true,
         {"folder", ".hidden file", "B file", "_ file", "a folder", "a/x file", "a/y file",
          "b file", "link link", "\xe9t\xe9 file"}},
        {"after",
         false,
         true,
         true,
         {".hidden file", "B file", "_ file", "a/x file", "a/y file", "a folder after", "b file",
          "link link", "\xe9t\xe9 file", "folder after"}},
        {"both, no hidden",
         true,
         true,
         false,
         {"folder", "B file", "_ file", "a folder", "a/x file", "a/y file", "a folder after",
          "b file", "link link", "\xe9t\xe9 file", "folder after"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkOptions options;
        options.foldersBefore = c.before;
        options.foldersAfter = c.after;
        options.hidden = c.hidden;
        WalkEnd end = WalkEnd::Quit;
        EXPECT_EQ(visits(root_, options, {}, &end), c.expected);
        EXPECT_EQ(end, WalkEnd::Finished);
    }
}

TEST_F(WalkerTest, FoldersLastPutsEachFoldersFilesBeforeItsSubfolders) {
    makeFolder(at("a"));
    makeFolder(at("a/inner"));
    writeFile(at("a/inner/deep"));
    writeFile(at("a/z"));
    makeFolder(at("c"));
    writeFile(at("b"));
    writeFile(at("d"));
    // A link to a folder is not entered, so it goes with the files.
    ASSERT_EQ(::symlink("c", at("e-link").constData()), 0);

    struct Case {
        const char* name;
        bool before;
        bool after;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"before",
         true,
         false,
         {"folder", "b file", "d file", "e-link link", "a folder", "a/z file", "a/inner folder",
          "a/inner/deep file", "c folder"}},
        {"after (the file search's order: a folder after its contents)",
         false,
         true,
         {"b file", "d file", "e-link link", "a/z file", "a/inner/deep file",
          "a/inner folder after", "a folder after", "c folder after", "folder after"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkOptions options;
        options.foldersLast = true;
        options.foldersBefore = c.before;
        options.foldersAfter = c.after;
        EXPECT_EQ(visits(root_, options), c.expected);
    }
}

TEST_F(WalkerTest, WithoutStatFilesOnlyFoldersAreLookedAt) {
    makeFolder(at("sub"));
    writeFile(at("sub/data"), "12345");
    ASSERT_EQ(::symlink("sub", at("link").constData()), 0);
    ASSERT_EQ(::mkfifo(at("pipe").constData(), 0600), 0);

    struct Seen {
        WalkItem::Kind kind;
        bool hasStat;
        mode_t mode;
        off_t size;
    };
    std::map<std::string, Seen> seen;
    WalkOptions options;
    options.statFiles = false;
    Walker(options).walk(Path::fromBytes(root_), [&](const WalkItem& item) {
        seen[item.relativeBytes().toByteArray().toStdString()] = {item.kind, item.hasStat,
                                                                  item.st.st_mode, item.st.st_size};
        if (!item.hasStat) {
            // What the visitor needs, it asks for through the open folder.
            struct stat st;
            EXPECT_EQ(::fstatat(item.folderFd, item.name.toByteArray().constData(), &st,
                                AT_SYMLINK_NOFOLLOW),
                      0);
            EXPECT_EQ(st.st_mode & S_IFMT, item.st.st_mode & S_IFMT);
        }
        return WalkAction::Continue;
    });
    ASSERT_EQ(seen.size(), 5u);
    // The starting folder and the subfolder carry their full stat data.
    EXPECT_TRUE(seen[""].hasStat);
    EXPECT_TRUE(seen["sub"].hasStat);
    EXPECT_EQ(seen["sub"].kind, WalkItem::Kind::Folder);
    EXPECT_NE(seen["sub"].mode & 07777, 0u);
    // Where the file system gives the type in its listing, files are not looked at: only
    // their type bits are set.
    if (!seen["sub/data"].hasStat) {
        EXPECT_EQ(seen["sub/data"].kind, WalkItem::Kind::File);
        EXPECT_EQ(seen["sub/data"].mode, mode_t(S_IFREG));
        EXPECT_EQ(seen["sub/data"].size, 0);
        EXPECT_EQ(seen["link"].kind, WalkItem::Kind::Link);
        EXPECT_EQ(seen["pipe"].kind, WalkItem::Kind::Other);
    } else {
        EXPECT_EQ(seen["sub/data"].size, 5);
    }
    // Followed links are always looked at, since only the target tells what they are.
    options.followLinks = true;
    bool linkFollowed = false;
    Walker(options).walk(Path::fromBytes(root_), [&](const WalkItem& item) {
        if (item.relativeBytes() == "link") {
            linkFollowed = item.hasStat && item.kind == WalkItem::Kind::Folder && item.viaLink;
        }
        return WalkAction::Continue;
    });
    EXPECT_TRUE(linkFollowed);
}

TEST_F(WalkerTest, ItemsCarryPathStatAndAnOpenFolder) {
    makeFolder(at("sub"));
    writeFile(at("sub/data"), "12345");
    std::vector<WalkItem> seen;
    std::vector<QByteArray> names; // the name is valid during the visit only
    const WalkEnd end = Walker().walk(Path::fromBytes(root_), [&](const WalkItem& item) {
        seen.push_back(item);
        names.push_back(item.name.toByteArray());
        if (item.kind == WalkItem::Kind::File) {
            // The folder's descriptor reaches the item by its name.
            const int fd = ::openat(item.folderFd, item.name.toByteArray().constData(), O_RDONLY);
            EXPECT_GE(fd, 0);
            char text[8] = {};
            EXPECT_EQ(::read(fd, text, sizeof text), 5);
            EXPECT_STREQ(text, "12345");
            ::close(fd);
        }
        return WalkAction::Continue;
    });
    EXPECT_EQ(end, WalkEnd::Finished);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path, Path::fromBytes(root_));
    EXPECT_EQ(seen[0].depth, 0);
    EXPECT_EQ(seen[0].folderFd, -1);
    EXPECT_TRUE(seen[0].relative().isEmpty());
    EXPECT_EQ(seen[2].path, Path::fromBytes(at("sub/data")));
    EXPECT_EQ(seen[2].relative(), Path::fromBytes("sub/data"));
    EXPECT_EQ(names, (std::vector<QByteArray>{"", "sub", "data"}));
    EXPECT_EQ(seen[2].depth, 2);
    EXPECT_EQ(seen[2].st.st_size, 5);
    EXPECT_EQ(seen[2].st.st_nlink, 1u);
    EXPECT_TRUE(S_ISREG(seen[2].st.st_mode));
}

TEST_F(WalkerTest, SkipLeavesAFolderOutAndQuitEndsTheWalk) {
    makeFolder(at("a"));
    writeFile(at("a/inside"));
    makeFolder(at("b"));
    writeFile(at("b/1"));
    writeFile(at("b/2"));
    writeFile(at("c"));
    WalkOptions options;
    options.foldersAfter = true;
    const auto answer = [](const WalkItem& item) {
        if (item.relativeBytes() == "a") {
            return WalkAction::Skip;
        }
        return item.relativeBytes() == "b/1" ? WalkAction::Quit : WalkAction::Continue;
    };
    WalkEnd end = WalkEnd::Finished;
    EXPECT_EQ(visits(root_, options, answer, &end),
              (std::vector<std::string>{"folder", "a folder", "b folder", "b/1 file"}));
    EXPECT_EQ(end, WalkEnd::Quit);
}

TEST_F(WalkerTest, LinksAreItemsUnlessFollowedAndLoopsEnd) {
    makeFolder(at("a"));
    writeFile(at("a/file"));
    ASSERT_EQ(::symlink("..", at("a/up").constData()), 0);
    ASSERT_EQ(::symlink("../a", at("a/self").constData()), 0);
    ASSERT_EQ(::symlink("missing", at("a/dangling").constData()), 0);
    makeFolder(at("b"));
    ASSERT_EQ(::symlink("../a/file", at("b/tofile").constData()), 0);

    const std::string loop = " folder error=" + std::to_string(ELOOP);
    WalkOptions options;
    EXPECT_EQ(visits(root_, options),
              (std::vector<std::string>{"folder", "a folder", "a/dangling link", "a/file file",
                                        "a/self link", "a/up link", "b folder", "b/tofile link"}));
    options.followLinks = true;
    EXPECT_EQ(
        visits(root_, options),
        (std::vector<std::string>{"folder", "a folder", "a/dangling link", "a/file file",
                                  "a/self" + loop, "a/up" + loop, "b folder", "b/tofile file"}));
}

TEST_F(WalkerTest, HardLinksAreVisitedEachWithTheirCount) {
    writeFile(at("one"), "shared");
    ASSERT_EQ(::link(at("one").constData(), at("two").constData()), 0);
    std::vector<struct stat> files;
    const WalkEnd end = Walker().walk(Path::fromBytes(root_), [&](const WalkItem& item) {
        if (item.kind == WalkItem::Kind::File) {
            files.push_back(item.st);
        }
        return WalkAction::Continue;
    });
    EXPECT_EQ(end, WalkEnd::Finished);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].st_nlink, 2u);
    EXPECT_EQ(files[0].st_ino, files[1].st_ino);
    EXPECT_EQ(files[0].st_dev, files[1].st_dev);
}

TEST_F(WalkerTest, AnUnreadableFolderIsAnErrorItemAndTheWalkGoesOn) {
    ASSERT_EQ(::chmod(bytes(tmp_.path()).constData(), 0755), 0);
    makeFolder(at("locked"));
    writeFile(at("locked/secret"));
    makeFolder(at("open"));
    writeFile(at("open/file"));
    ASSERT_EQ(::chmod(at("locked").constData(), 0), 0);
    std::vector<std::string> lines;
    {
        filetrees::AsOrdinaryUser user;
        if (!filetrees::AsOrdinaryUser::cannotOpen(at("locked"))) {
            ::chmod(at("locked").constData(), 0755);
            GTEST_SKIP() << "permissions do not bind here";
        }
        lines = visits(root_, {});
    }
    ::chmod(at("locked").constData(), 0755);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"folder", "locked folder error=" + std::to_string(EACCES),
                                        "open folder", "open/file file"}));
}

TEST_F(WalkerTest, DepthAndPathMaxAreNoLimit) {
    const int depth = 24; // 201 bytes a level: deeper than PATH_MAX
    const std::string name(200, 'd');
    const long length = filetrees::makeDeepTree(root_, depth, name.c_str(), "deep");
    ASSERT_GT(length, PATH_MAX);
    const auto openFds = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
    const qsizetype fdsBefore = openFds();

    for (const int maxOpen : {3, 64}) {
        SCOPED_TRACE(maxOpen);
        WalkOptions options;
        options.maxOpenFolders = maxOpen;
        options.foldersAfter = true;
        int folders = 0;
        int after = 0;
        int errors = 0;
        int peakFds = 0;
        QByteArray bottom;
        const WalkEnd end = Walker(options).walk(Path::fromBytes(root_), [&](const WalkItem& item) {
            errors += item.error != 0 ? 1 : 0;
            if (item.afterContents) {
                ++after;
                // Every folder is reachable again through its parent's descriptor.
                struct stat st;
                if (item.folderFd >= 0) {
                    EXPECT_EQ(::fstatat(item.folderFd, item.name.toByteArray().constData(), &st,
                                        AT_SYMLINK_NOFOLLOW),
                              0);
                    EXPECT_EQ(st.st_ino, item.st.st_ino);
                }
            } else if (item.isFolder()) {
                ++folders;
            } else if (item.kind == WalkItem::Kind::File) {
                const int fd = ::openat(item.folderFd, "bottom.txt", O_RDONLY);
                char text[8] = {};
                EXPECT_EQ(::read(fd, text, sizeof text), 4);
                ::close(fd);
                bottom = text;
                EXPECT_EQ(item.path.bytes().size(), length + long(std::strlen("/bottom.txt")));
                peakFds = int(openFds());
            }
            return WalkAction::Continue;
        });
        EXPECT_EQ(end, WalkEnd::Finished);
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(folders, depth + 1);
        EXPECT_EQ(after, depth + 1);
        EXPECT_EQ(bottom, QByteArray("deep"));
        // The open folders stay within the bound (the listing of /proc/self/fd opens one).
        EXPECT_LE(peakFds - fdsBefore, maxOpen + 2);
        EXPECT_EQ(openFds(), fdsBefore);
    }
}

// With one descriptor open, every folder is opened again on the way back up: through ".."
// while that still leads to it, else by name from the start; a folder that is gone by then
// is reported, and the walk goes on with the rest.
TEST_F(WalkerTest, FoldersThatMoveOrGoDuringTheWalk) {
    makeFolder(at("a"));
    makeFolder(at("a/b"));
    makeFolder(at("a/b/c"));
    writeFile(at("a/b/c/file"));
    writeFile(at("a/z"));
    WalkOptions options;
    options.maxOpenFolders = 1;
    const auto moveAway = [&](bool removeParent) {
        return [this, removeParent](const WalkItem& item) {
            if (item.relativeBytes() == "a/b/c/file") {
                EXPECT_EQ(::rename(at("a/b/c").constData(), at("moved").constData()), 0);
                if (removeParent) {
                    EXPECT_EQ(::rmdir(at("a/b").constData()), 0);
                }
            }
            return WalkAction::Continue;
        };
    };
    EXPECT_EQ(visits(root_, options, moveAway(false)),
              (std::vector<std::string>{"folder", "a folder", "a/b folder", "a/b/c folder",
                                        "a/b/c/file file", "a/z file"}));
    filetrees::removeTree(root_);
    makeFolder(root_);
    makeFolder(at("a"));
    makeFolder(at("a/b"));
    makeFolder(at("a/b/c"));
    writeFile(at("a/b/c/file"));
    writeFile(at("a/z"));
    EXPECT_EQ(visits(root_, options, moveAway(true)),
              (std::vector<std::string>{"folder", "a folder", "a/b folder", "a/b/c folder",
                                        "a/b/c/file file",
                                        "a/b folder error=" + std::to_string(ENOENT), "a/z file"}));
}

TEST_F(WalkerTest, AnotherThreadStopsTheWalk) {
    for (int i = 0; i < 50; ++i) {
        writeFile(at(QByteArray::number(i).constData()));
    }
    std::atomic<bool> stop{false};
    WalkOptions options;
    options.stop = &stop;
    int seen = 0;
    std::thread stopper;
    const WalkEnd end = Walker(options).walk(Path::fromBytes(root_), [&](const WalkItem&) {
        if (++seen == 2) {
            stopper = std::thread([&] { stop = true; });
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!stop && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
        }
        return WalkAction::Continue;
    });
    stopper.join();
    EXPECT_EQ(end, WalkEnd::Stopped);
    EXPECT_EQ(seen, 2);
    // A set flag stops the walk before the first item.
    EXPECT_EQ(Walker(options).walk(Path::fromBytes(root_),
                                   [](const WalkItem&) {
                                       ADD_FAILURE();
                                       return WalkAction::Continue;
                                   }),
              WalkEnd::Stopped);
}

TEST_F(WalkerTest, MissingStartIsAnErrorItem) {
    EXPECT_EQ(visits(at("gone"), {}),
              (std::vector<std::string>{"unknown error=" + std::to_string(ENOENT)}));
    writeFile(at("file"));
    EXPECT_EQ(visits(at("file"), {}), (std::vector<std::string>{"file"}));
    // A link as the starting point is followed.
    makeFolder(at("real"));
    writeFile(at("real/inside"));
    ASSERT_EQ(::symlink("real", at("start").constData()), 0);
    EXPECT_EQ(visits(at("start"), {}), (std::vector<std::string>{"folder", "inside file"}));
}

TEST(WalkerSystemFolders, StaysOutOfProcSysAndDevFromTheRoot) {
    struct Case {
        const char* name;
        QByteArray root;
        WalkOptions::SystemFolders mode;
        bool entered; // something below the system folder was visited
    };
    const std::vector<Case> cases = {
        {"auto from /", "/", WalkOptions::SystemFolders::Auto, false},
        {"skip at /proc", "/proc", WalkOptions::SystemFolders::Skip, false},
        {"auto at /proc", "/proc", WalkOptions::SystemFolders::Auto, true},
        {"enter from /", "/", WalkOptions::SystemFolders::Enter, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkOptions options;
        options.systemFolders = c.mode;
        std::vector<QByteArray> excluded;
        bool below = false;
        Walker(options).walk(Path::fromBytes(c.root), [&](const WalkItem& item) {
            if (item.excluded) {
                excluded.push_back(item.path.bytes());
            }
            const QByteArray& path = item.path.bytes();
            if (path.startsWith("/proc/") || path.startsWith("/sys/") || path.startsWith("/dev/")) {
                below = true;
                return WalkAction::Quit;
            }
            // From "/", only the three system folders are of interest.
            if (item.isFolder() && item.depth == 1 && !path.startsWith("/proc") &&
                !path.startsWith("/sys") && !path.startsWith("/dev")) {
                return WalkAction::Skip;
            }
            return WalkAction::Continue;
        });
        EXPECT_EQ(below, c.entered);
        if (c.mode == WalkOptions::SystemFolders::Skip) {
            EXPECT_EQ(excluded, std::vector<QByteArray>{"/proc"});
        } else if (!c.entered) {
            EXPECT_FALSE(excluded.empty());
            for (const QByteArray& path : excluded) {
                EXPECT_TRUE(path == "/proc" || path == "/sys" || path == "/dev")
                    << path.toStdString();
            }
        }
    }
}

} // namespace
