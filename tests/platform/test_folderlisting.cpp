// Listing a folder large enough to be stat'ed by several threads: every name once, in the order
// the folder gave them, each with its own size and stored bits.
#include "platform/folderlisting.h"
#include "platform/foldernames.h"
#include "platform/uniquefd.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

TEST(FolderListing, ALargeFolderListsEveryNameOnceInTheOrderItWasRead) {
    QTemporaryDir dir;
    const QByteArray path = dir.path().toUtf8();
    constexpr int files = 20000;
    for (int i = 0; i < files; ++i) {
        const std::string name = path.toStdString() + "/f" + std::to_string(i);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // Each file's size is its number modulo 97, so a mixed-up item shows.
        const std::string bytes(std::size_t(i % 97), 'x');
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(fd);
    }
    // The order the folder gives its names in.
    std::vector<std::string> expected;
    {
        const platform::UniqueFd fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        platform::FolderNames read;
        ASSERT_EQ(read.read(fd.get(), platform::FolderNames::Options{}), 0);
        for (std::size_t i = 0; i < read.size(); ++i) {
            if (std::string(read.name(i)) != "." && std::string(read.name(i)) != "..") {
                expected.emplace_back(read.name(i));
            }
        }
    }
    ASSERT_EQ(expected.size(), std::size_t(files));
    for (const std::size_t storedUpTo : {std::size_t(0), std::size_t(1) << 20}) {
        SCOPED_TRACE(storedUpTo);
        std::vector<std::string> names;
        bool sizesMatch = true;
        bool storedAsAsked = true;
        const int error = platform::FolderListing::list(
            dir.path(), [](const char* name) { return std::string(name) != ".."; },
            [&](const platform::ListedItem& item) {
                names.emplace_back(item.name);
                sizesMatch = sizesMatch && item.size == std::stoi(item.name + 1) % 97;
                storedAsAsked = storedAsAsked &&
                                (item.stored == platform::ListedItem::NotRead) == (storedUpTo == 0);
            },
            {}, storedUpTo);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(names, expected);
        EXPECT_TRUE(sizesMatch);
        EXPECT_TRUE(storedAsAsked);
    }
}
