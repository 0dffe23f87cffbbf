/*
 * Checks a path type that works on raw bytes and brings each path into one form when it is made.
 * The tables run through that form, parent and name, appending, ancestry and the conversions to
 * text, and the last test covers hashing and order. Names that are not valid UTF-8 appear
 * throughout, because they must come through unchanged.
 */
#include "platform/path.h"

#include "platform/textdecoding.h"

#include <QSet>
#include <gtest/gtest.h>
#include <unordered_set>

using platform::Path;

namespace {

// Takes the length from strlen, so a zero byte would cut the path short. Cases with one use a
// QByteArray of explicit length instead.
Path p(const char* bytes) {
    return Path::fromBytes(QByteArrayView(bytes, qsizetype(std::strlen(bytes))));
}

TEST(PathTest, KeepsOneFormOfEachPath) {
    struct Case {
        QByteArray given;
        QByteArray kept;
    };
    // Repeated and trailing slashes and "." components go, but ".." stays, since the folder before
    // it may be a link and removing both could name another place. A path with a zero byte becomes
    // empty as a whole rather than being cut at that byte.
    const std::vector<Case> cases = {
        {"", ""},
        {"/", "/"},
        {"//", "/"},
        {"/a/b/", "/a/b"},
        {"/a//b///", "/a/b"},
        {"/a/./b/.", "/a/b"},
        {"/./", "/"},
        {"a/b", "a/b"},
        {"./a", "a"},
        {".", "."},
        {"./", "."},
        {"/a/../b", "/a/../b"},
        {"..", ".."},
        {".hidden/..x", ".hidden/..x"},
        {"/caf\xe9/x\xff", "/caf\xe9/x\xff"},
        {QByteArray("/a\0b", 4), ""},
        {QByteArray("\0", 1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        const Path path = Path::fromBytes(c.given);
        EXPECT_EQ(path.bytes(), c.kept);
        EXPECT_STREQ(path.c_str(), c.kept.constData());
        // Normalising twice changes nothing.
        EXPECT_EQ(Path::fromBytes(path.bytes()), path);
    }
}

TEST(PathTest, ParentAndName) {
    struct Case {
        const char* path;
        const char* parent;
        QByteArray name;
    };
    // A relative path of one component has an empty parent, not ".". A final ".." is treated as a
    // name like any other, so the parent of "/a/.." is "/a".
    const std::vector<Case> cases = {
        {"/", "", ""},         {"/a", "/", "a"},
        {"/a/b", "/a", "b"},   {"/a/b/", "/a", "b"},
        {"a", "", "a"},        {"a/b", "a", "b"},
        {"", "", ""},          {"/x\xff", "/", "x\xff"},
        {"/a/..", "/a", ".."}, {"/.hidden", "/", ".hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Path path = p(c.path);
        EXPECT_EQ(path.parent(), p(c.parent));
        EXPECT_EQ(path.hasParent(), !p(c.parent).isEmpty());
        EXPECT_EQ(path.name(), c.name);
        EXPECT_EQ(path.fileName(), platform::fileNameFromBytes(c.name));
    }
    // Walking up from any absolute path ends at "/", which has no parent.
    Path up = p("/usr/share/doc");
    // The steps are "/usr/share", "/usr" and "/", which makes three.
    int steps = 0;
    while (up.hasParent()) {
        up = up.parent();
        ++steps;
    }
    EXPECT_EQ(up, p("/"));
    EXPECT_EQ(steps, 3);
}

TEST(PathTest, ChildAppendsRelativePathsOnly) {
    struct Case {
        const char* base;
        QByteArray relative;
        const char* result;
    };
    // An absolute path or one with a zero byte gives an empty result instead of replacing the
    // base. An empty path or "." leaves the base as it is, and a base of "." vanishes, as "./a" is
    // kept as "a".
    const std::vector<Case> cases = {
        {"/", "a", "/a"},
        {"/a", "b", "/a/b"},
        {"/a", "b/c/", "/a/b/c"},
        {"/a", "b//./c", "/a/b/c"},
        {"/a", "", "/a"},
        {"/a", ".", "/a"},
        {"/a", "../b", "/a/../b"},
        {"/a", "/etc", ""},
        {"/a", QByteArray("x\0y", 3), ""},
        {"", "a", "a"},
        {".", "a", "a"},
        {"a", "b", "a/b"},
        {"/a", "x\xff", "/a/x\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.relative.toStdString());
        EXPECT_EQ(p(c.base).child(QByteArrayView(c.relative)), p(c.result));
    }
    // Text names go through the lossless conversion.
    EXPECT_EQ(p("/a").child(platform::fileNameFromBytes("x\xff")).bytes(), QByteArray("/a/x\xff"));
    EXPECT_EQ(p("/a").child(QStringLiteral("\u00e9t\u00e9")).bytes(),
              QByteArray("/a/\xc3\xa9t\xc3\xa9"));
}

TEST(PathTest, ChildOfComparesWholeComponents) {
    struct Case {
        const char* path;
        const char* ancestor;
        bool child;
        const char* relative; // relativeTo(ancestor)
    };
    // "/tmpdir" begins with the bytes of "/tmp" but is not below it, since the match must end at a
    // slash. No path is a child of itself, and an empty ancestor has no children.
    const std::vector<Case> cases = {
        {"/tmp/x", "/tmp", true, "x"}, {"/tmpdir", "/tmp", false, ""},
        {"/tmp", "/tmp", false, ""},   {"/tmp/", "/tmp", false, ""},
        {"/tmp", "/", true, "tmp"},    {"/a/b/c", "/a", true, "b/c"},
        {"/a", "/a/b", false, ""},     {"/", "/", false, ""},
        {"/tmp/x", "", false, ""},     {"tmp/x", "tmp", true, "x"},
        {"relative", "/", false, ""},  {"/x\xff/y", "/x\xff", true, "y"},
        {"/x\xff/y", "/x", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + c.ancestor);
        const Path path = p(c.path);
        const Path ancestor = p(c.ancestor);
        EXPECT_EQ(path.isChildOf(ancestor), c.child);
        // Two empty paths are equal, yet an empty path does not count as the same or a child.
        EXPECT_EQ(path.isSameOrChildOf(ancestor), c.child || (path == ancestor && !path.isEmpty()));
        EXPECT_EQ(path.relativeTo(ancestor), p(c.relative));
        if (c.child) {
            // For a true child, relativeTo and child undo each other.
            EXPECT_EQ(ancestor.child(path.relativeTo(ancestor).bytes()), path);
        }
    }
}

TEST(PathTest, TextConversions) {
    struct Case {
        QByteArray bytes;
        QString trailing; // withTrailingSlash
        QString shown;    // displayText
    };
    // The slash is added except after "/" and to an empty path. The displayed text puts U+FFFD for
    // a byte that is not UTF-8, so unlike toString it cannot be turned back into the path.
    const std::vector<Case> cases = {
        {"/", "/", "/"},
        {"/home/anna", "/home/anna/", "/home/anna"},
        {"/h\xc3\xa1z", "/h\u00e1z/", "/h\u00e1z"},
        {"/caf\xe9", platform::fileNameFromBytes("/caf\xe9/"), "/caf\ufffd"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const Path path = Path::fromBytes(c.bytes);
        EXPECT_EQ(path.withTrailingSlash(), c.trailing);
        EXPECT_EQ(path.displayText(), c.shown);
        // The text form maps back to the same bytes, also where the name is not UTF-8.
        EXPECT_EQ(Path::fromString(path.toString()), path);
        EXPECT_EQ(platform::fileNameToBytes(path.toString()), c.bytes);
    }
    // Two names that differ only in bytes that are not UTF-8 stay two names.
    EXPECT_NE(Path::fromString(platform::fileNameFromBytes("/x\xff")),
              Path::fromString(platform::fileNameFromBytes("/x\xfe")));
    EXPECT_EQ(Path::fromString(QStringLiteral("/a/b/")), p("/a/b"));
}

TEST(PathTest, EqualSpellingsHashAlike) {
    // The first three spellings are one path, so with "/a/c" two remain. In the second set two
    // spellings merge and the two names with odd bytes stay apart, which leaves three.
    const std::unordered_set<Path> std{p("/a/b/"), p("/a//b"), p("/a/./b"), p("/a/c")};
    EXPECT_EQ(std.size(), 2u);
    const QSet<Path> qt{p("/a/b/"), p("/a//b"), p("/x\xff"), p("/x\xfe")};
    EXPECT_EQ(qt.size(), 3);
    // Byte order, as a sorted listing: "/a/B" < "/a/b" < "/a/b/c" < "/a/\xe9".
    EXPECT_LT(p("/a/B"), p("/a/b"));
    EXPECT_LT(p("/a/b"), p("/a/b/c"));
    // Bytes have to compare as unsigned: 0xe9 is above "b", but as a signed char it would be
    // negative and sort first.
    EXPECT_LT(p("/a/b/c"), p("/a/\xe9"));
}

} // namespace
