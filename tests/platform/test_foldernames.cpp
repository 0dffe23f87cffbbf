/*
 * Makes small folders on disk and checks which names FolderNames reads from an open folder
 * descriptor, how it orders them and which types it reports. The fixture creates the entries and
 * opens the folder; each test reads through that descriptor into a list of its own. The order a
 * folder gives its names in is not fixed, so results are sorted before comparing unless the order
 * itself is tested.
 */
#include "platform/foldernames.h"
#include "platform/uniquefd.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

class FolderNamesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::string at(const std::string& name) const {
        return QFile::encodeName(dir.path()).toStdString() + "/" + name;
    }
    void file(const std::string& name) {
        const UniqueFd fd(::open(at(name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_TRUE(fd.valid()) << name;
    }
    void folder(const std::string& name) { ASSERT_EQ(::mkdir(at(name).c_str(), 0755), 0); }
    UniqueFd open() const {
        return UniqueFd(
            ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    static std::vector<std::string> namesOf(const FolderNames& names) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < names.size(); ++i) {
            out.emplace_back(names.name(i));
        }
        return out;
    }
    static std::vector<std::string> sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir dir;
};

TEST_F(FolderNamesTest, WhatIsReadFollowsTheOptions) {
    file("a.txt");
    file(".hidden");
    folder("sub");
    struct Case {
        bool hidden;
        bool dotDot;
        std::vector<std::string> expected;
    };
    // ".." follows dotDot alone although it starts with a dot: the last row hides ".hidden" and
    // still lists "..". The expected names are in byte order, where '.' comes before letters.
    const std::vector<Case> cases = {
        {true, false, {".hidden", "a.txt", "sub"}},
        {false, false, {"a.txt", "sub"}},
        {true, true, {"..", ".hidden", "a.txt", "sub"}},
        {false, true, {"..", "a.txt", "sub"}},
    };
    for (const Case& c : cases) {
        // Reading moves the offset of a folder descriptor, so each case opens a new one and starts
        // at the first entry.
        const UniqueFd fd = open();
        FolderNames names;
        FolderNames::Options options;
        options.hidden = c.hidden;
        options.dotDot = c.dotDot;
        ASSERT_EQ(names.read(fd.get(), options), 0);
        EXPECT_EQ(sorted(namesOf(names)), c.expected) << c.hidden << c.dotDot;
    }
}

// More names than one system call returns, each longer than the inline part of a name: the
// buffer grows while names already read stay where they are.
TEST_F(FolderNamesTest, ALargeFolderIsReadWhole) {
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        std::string name = "entry-with-a-rather-long-name-" + std::to_string(i);
        file(name);
        expected.push_back(name);
    }
    // The hint may be far off, 0 or 1048576, without changing the names read.
    for (const std::size_t hint : {std::size_t(0), std::size_t(1) << 20}) {
        const UniqueFd fd = open();
        FolderNames names;
        FolderNames::Options options;
        options.sizeHint = hint;
        ASSERT_EQ(names.read(fd.get(), options), 0);
        EXPECT_EQ(sorted(namesOf(names)), sorted(expected));
        // The order is that of std::string, not numeric: the name ending in "-10" comes before the
        // one ending in "-2".
        names.sortByName();
        EXPECT_EQ(namesOf(names), sorted(expected));
    }
}

TEST_F(FolderNamesTest, TypesAndFoldersLast) {
    folder("b-folder");
    file("c-file");
    folder("a-folder");
    ASSERT_EQ(::symlink("c-file", at("d-link").c_str()), 0);
    const UniqueFd fd = open();
    FolderNames names;
    ASSERT_EQ(names.read(fd.get()), 0);
    names.sortByName();
    // Sorting comes first because foldersLast keeps the order within both groups: a-folder,
    // b-folder, c-file, d-link becomes c-file, d-link, a-folder, b-folder.
    names.foldersLast(fd.get());
    EXPECT_EQ(namesOf(names),
              (std::vector<std::string>{"c-file", "d-link", "a-folder", "b-folder"}));
    EXPECT_EQ(names.type(0), DT_REG);
    // The link is reported as a link, not as the file it points to.
    EXPECT_EQ(names.type(1), DT_LNK);
    EXPECT_EQ(names.type(2), DT_DIR);
}

TEST_F(FolderNamesTest, AFileIsNotAFolder) {
    file("plain");
    // Opened without O_DIRECTORY, so the open succeeds and ENOTDIR has to come from read.
    const UniqueFd fd(::open(at("plain").c_str(), O_RDONLY | O_CLOEXEC));
    FolderNames names;
    EXPECT_EQ(names.read(fd.get()), ENOTDIR);
    EXPECT_TRUE(names.empty());
}

} // namespace
