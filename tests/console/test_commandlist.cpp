// The prepared command lists: reading the files, the entries' commands and the filter.
#include "console/commandlist.h"
#include "console/commandrules.h"
#include "support/fifowatch.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using console::CommandList;
using Status = CommandList::Status;

TEST(CommandList, CommandOfAnEntry) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"ipconfig /all [all adapters]", "ipconfig /all"},
        {"netstat -an [connections]", "netstat -an"},
        {"df -h", "df -h"},
        {"[whole line] used as is", "[whole line] used as is"},
        {"ls[x]", "l"}, // the character before "[" goes, blank or not
        {"", ""},
    };
    for (const auto& [line, command] : cases) {
        EXPECT_EQ(CommandList::commandOf(line), command) << line.toStdString();
    }
}

TEST(CommandList, Filter) {
    const QStringList lines{"ip addr [addresses]", "netstat -tn [NET connections]",
                            "ss -tlnp [listening sockets]", "echo * [a star]"};
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"", lines},
        {"net", {"netstat -tn [NET connections]"}},
        {"*net", {"netstat -tn [NET connections]"}}, // a leading "*" is ignored
        {"*", {"echo * [a star]"}},                  // "*" alone is looked for
        {"ADDR", {"ip addr [addresses]"}},
        {"sock", {"ss -tlnp [listening sockets]"}},
        {"nothing like it", {}},
    };
    for (const auto& [filter, expected] : cases) {
        EXPECT_EQ(CommandList::filter(lines, filter), expected) << filter.toStdString();
    }
}

TEST(CommandList, ReadingFiles) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 limit;
        Status status;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"UTF-8, sorted without regard to case, blank lines left out",
         "uptime\r\n\r\nDf -h [disks]\nfree -h\n   \nls \xC3\xA1rv\xC3\xADz\n",
         1000,
         Status::Loaded,
         {"Df -h [disks]", "free -h", QStringLiteral(u"ls árvíz"), "uptime"}},
        {"Windows-1250 without a mark",
         "ls \xE1rv\xEDz\r\n",
         1000,
         Status::Loaded,
         {QStringLiteral(u"ls árvíz")}},
        {"UTF-16 with a mark",
         QByteArray("\xFF\xFE"
                    "d\0f\0\n\0w\0",
                    10),
         1000,
         Status::Loaded,
         {"df", "w"}},
        {"binary",
         QByteArray("\x7F"
                    "ELF\x02\x01\x01\0\0\0",
                    10),
         1000,
         Status::NotText,
         {}},
        {"at the limit", QByteArray(100, 'x'), 100, Status::Loaded, {QString(100, 'x')}},
        {"over the limit", QByteArray(101, 'x'), 100, Status::TooLarge, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("list.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        const CommandList::Loaded loaded = CommandList::load(path, c.limit);
        EXPECT_EQ(loaded.status, c.status);
        EXPECT_EQ(loaded.lines, c.lines);
    }
    EXPECT_EQ(CommandList::load(dir.filePath(QStringLiteral("none.txt")), 100).status,
              Status::Missing);
    EXPECT_EQ(CommandList::load(dir.path(), 100).status, Status::NotRegular);

    // A pipe or a device in a list's place is neither opened nor read.
    const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
    const QString zero = dir.filePath(QStringLiteral("zero.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const FifoWatch watch(QFile::encodeName(pipe));
    EXPECT_EQ(CommandList::load(pipe, CommandList::RedirectionLimit).status, Status::NotRegular);
    EXPECT_EQ(CommandList::load(zero, CommandList::RunLimit).status, Status::NotRegular);
    EXPECT_FALSE(watch.opened());
}

TEST(CommandList, ShippedExamplesAreLists) {
    for (const char* name : {"ipcred.txt", "ipcrun.txt"}) {
        SCOPED_TRACE(name);
        const CommandList::Loaded loaded =
            CommandList::load(QStringLiteral(TANDREL_SOURCE_DATA "/") + QLatin1String(name),
                              CommandList::RedirectionLimit);
        ASSERT_EQ(loaded.status, Status::Loaded);
        EXPECT_GE(loaded.lines.size(), 5);
        for (const QString& line : loaded.lines) {
            const QString command = CommandList::commandOf(line);
            EXPECT_FALSE(command.trimmed().isEmpty()) << line.toStdString();
            EXPECT_TRUE(console::CommandRules::refusedWord(command).isEmpty())
                << line.toStdString();
            EXPECT_EQ(console::CommandRules::ownWindow(command),
                      console::CommandRules::OwnWindow::None)
                << line.toStdString();
        }
    }
}
