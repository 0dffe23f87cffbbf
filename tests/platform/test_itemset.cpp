/*
 * Checks how a set of existing file system entries is built, either from a folder and names with
 * an optional resolver, or from full paths. The first test runs a table of cases against a
 * temporary folder holding a file, a subfolder and a dangling link, and compares the paths and the
 * presence of an error text. Both tests expect all or nothing: one entry that is refused or not
 * found leaves no set at all.
 */
#include "platform/itemset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace platform;

namespace {

TEST(ItemSetTest, BuildsFromAFolderAndNamesOrFailsAsAWhole) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString f = tmp.path();
    QFile(f + "/a.txt").open(QIODevice::WriteOnly);
    QDir(f).mkdir("folder");
    // The target is never created, so the link exists as an entry while following it fails. The
    // set must accept it all the same.
    ASSERT_EQ(::symlink("missing-target", QFile::encodeName(f + "/dangling").constData()), 0);
    // Like ShellNamespace::resolve: a place's child by its parsing name, a path as it is.
    const auto resolver = [&](const QString& name) {
        if (name.startsWith('/')) {
            return name;
        }
        // Only this joined form is known, so "one" in "::trash" must arrive here as "::trash/one",
        // with or without the slash after the place. "two" gets a null string, which makes the
        // whole set fail.
        return name == "::trash/one" ? f + "/a.txt" : QString();
    };

    struct Case {
        const char* name;
        QString folder;
        QStringList names;
        QStringList paths; // empty: no set
        bool error;
    };
    const std::vector<Case> cases = {
        {"names in order", f, {"folder", "a.txt"}, {f + "/folder", f + "/a.txt"}, false},
        {"folder with a trailing slash", f + "/", {"a.txt"}, {f + "/a.txt"}, false},
        {"a dangling link is an entry", f, {"dangling"}, {f + "/dangling"}, false},
        {"one missing name fails all", f, {"a.txt", "gone.txt"}, {}, true},
        {"no names, no set, no error", f, {}, {}, false},
        {"parent name", f, {".."}, {}, true},
        {"name with a slash", f, {"folder/../a.txt"}, {}, true},
        {"name inside a place", "::trash", {"one"}, {f + "/a.txt"}, false},
        {"place with a trailing slash", "::trash/", {"one"}, {f + "/a.txt"}, false},
        {"parsing name inside a place", "::trash", {"::trash/one"}, {f + "/a.txt"}, false},
        {"real path inside a place", "::recent", {f + "/folder"}, {f + "/folder"}, false},
        {"unresolved name inside a place", "::trash", {"one", "two"}, {}, true},
        {"resolved but missing", "::recent", {f + "/gone"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemSetResult built = ItemSet::fromNames(c.folder, c.names, resolver);
        // An empty paths list stands for no set. Errors are compared separately, because an empty
        // list of names gives neither a set nor an error.
        ASSERT_EQ(built.items.has_value(), !c.paths.isEmpty());
        if (built.items) {
            EXPECT_EQ(built.items->pathTexts(), c.paths);
            EXPECT_EQ(built.items->count(), c.paths.size());
        }
        EXPECT_EQ(!built.error.isEmpty(), c.error) << built.error.toStdString();
    }
    const ItemSetResult missing = ItemSet::fromNames(f, {"a.txt", "gone.txt"});
    EXPECT_EQ(missing.error,
              QString("\"%1/gone.txt\" cannot be found: No such file or directory").arg(f));
}

TEST(ItemSetTest, BuildsFromFullPaths) {
    QTemporaryDir tmp;
    QFile(tmp.path() + "/a").open(QIODevice::WriteOnly);
    const ItemSetResult ok = ItemSet::fromPaths({tmp.path() + "/a", tmp.path() + "/"});
    ASSERT_TRUE(ok.items);
    // The temporary folder was given with a trailing slash and comes back without it.
    EXPECT_EQ(ok.items->pathTexts(), (QStringList{tmp.path() + "/a", tmp.path()}));
    EXPECT_FALSE(ItemSet::fromPaths({"relative/a"}).items);
    EXPECT_FALSE(ItemSet::fromPaths({tmp.path() + "/a", tmp.path() + "/b"}).items);
}

} // namespace
