// The command line's history (newest first, each command once, 100 at most, walked with
// Ctrl+E and Ctrl+X back to what was typed) and its file; names quoted for the shell.
#include "console/commandhistory.h"
#include "console/shellquote.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using console::CommandHistory;
using console::ShellQuote;

TEST(CommandHistory, NewestFirstEachOnceAndAtMostTheLimit) {
    CommandHistory history;
    for (int i = 0; i < CommandHistory::Limit + 5; ++i) {
        history.add(QString("echo %1").arg(i));
    }
    history.add("   ");
    history.add("");
    ASSERT_EQ(history.entries().size(), CommandHistory::Limit);
    EXPECT_EQ(history.entries().front(), QString("echo %1").arg(CommandHistory::Limit + 4));
    EXPECT_EQ(history.entries().back(), "echo 5");
    // Run again, an old command comes to the front and is not listed twice.
    history.add("echo 50");
    EXPECT_EQ(history.entries().front(), "echo 50");
    EXPECT_EQ(history.entries().count("echo 50"), 1);
    EXPECT_EQ(history.entries().size(), CommandHistory::Limit);

    // What the file held comes after this session's commands, without repeats.
    CommandHistory session;
    session.add("make");
    session.merge({"ls -l", "make", " ", "git status"});
    EXPECT_EQ(session.entries(), (QStringList{"make", "ls -l", "git status"}));
}

TEST(CommandHistory, TheWalkGoesBackAndReturnsToWhatWasTyped) {
    CommandHistory history;
    EXPECT_EQ(history.older("typed"), std::nullopt);
    EXPECT_EQ(history.newer(), std::nullopt);
    history.add("first");
    history.add("second");
    history.add("third");
    EXPECT_EQ(history.older("half typed"), "third");
    EXPECT_EQ(history.older("third"), "second");
    EXPECT_EQ(history.older("second"), "first");
    EXPECT_EQ(history.older("first"), std::nullopt); // the oldest stays
    EXPECT_EQ(history.newer(), "second");
    EXPECT_EQ(history.newer(), "third");
    EXPECT_EQ(history.newer(), "half typed");
    EXPECT_EQ(history.newer(), std::nullopt);
    // Running a command ends the walk: the next one starts at the newest again.
    EXPECT_EQ(history.older(""), "third");
    history.add("fourth");
    EXPECT_EQ(history.older(""), "fourth");
    history.endWalk();
    EXPECT_EQ(history.older(""), "fourth");
    // The command that ran stays in the box: Ctrl+E shows the one before it.
    history.endWalk();
    EXPECT_EQ(history.older("fourth"), "third");
    EXPECT_EQ(history.newer(), "fourth");
}

TEST(CommandHistory, TheFileKeepsTheOrderAndIsTheOwnersOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/" + CommandHistory::FileName;
    EXPECT_TRUE(CommandHistory::load(path).isEmpty());
    const QStringList entries{"tar czf 'my files.tgz' docs", QString::fromUtf8("echo árvíztűrő"),
                              "ls"};
    ASSERT_EQ(CommandHistory::save(path, entries), 0);
    EXPECT_EQ(CommandHistory::load(path), entries);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A file written by hand: CR LF, blank lines, repeats, more than the limit.
    QByteArray text = "one\r\n\r\ntwo\none\n";
    for (int i = 0; i < 200; ++i) {
        text += "cmd " + QByteArray::number(i) + "\n";
    }
    const QStringList read = CommandHistory::fromBytes(text);
    ASSERT_EQ(read.size(), CommandHistory::Limit);
    EXPECT_EQ(read.mid(0, 3), (QStringList{"one", "two", "cmd 0"}));
    // A line break inside a command would make two of it.
    EXPECT_EQ(CommandHistory::fromBytes(CommandHistory::toBytes({"a\nb"})), QStringList{"a b"});
}

TEST(ShellQuote, NamesThatTheShellWouldReadOtherwiseAreQuoted) {
    struct Row {
        QString name;
        QString word;
    };
    const Row rows[] = {
        {"report.txt", "report.txt"},
        {"a-b_c,d:e@f%g+h", "a-b_c,d:e@f%g+h"},
        {"my file.txt", "'my file.txt'"},
        {"it's", "'it'\\''s'"},
        {"$HOME", "'$HOME'"},
        {"a;rm -rf x", "'a;rm -rf x'"},
        {"`date`", "'`date`'"},
        {"*.txt", "'*.txt'"},
        {"~user", "'~user'"},
        {"x=1", "'x=1'"},
        {QString::fromUtf8("árvíz.txt"), QString::fromUtf8("'árvíz.txt'")},
        {"line\nbreak", "'line\nbreak'"},
        {"", "''"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ShellQuote::word(row.name), row.word) << row.name.toStdString();
    }
    // A name that begins like an option is named through the folder.
    EXPECT_EQ(ShellQuote::name("-rf"), "./-rf");
    EXPECT_EQ(ShellQuote::name("-my file"), "'./-my file'");
    EXPECT_EQ(ShellQuote::word("-rf"), "-rf");
    EXPECT_EQ(ShellQuote::word("/home/anna/my docs"), "'/home/anna/my docs'");
}

} // namespace
