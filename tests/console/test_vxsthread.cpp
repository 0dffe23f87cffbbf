// The command runner with real commands: the output arrives once and whole, in the folder
// asked for, with no descriptor of ours; Stop and destruction end the whole process group.
#include "console/outputdecoder.h"
#include "console/outputtext.h"
#include "console/vxsthread.h"
#include "platform/processtable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using console::OutputText;
using console::TVxSThread;

namespace {

// Collects what a runner delivers, as the window does.
struct Collector {
    explicit Collector(TVxSThread& runner, qsizetype limit = OutputText::DefaultLimit)
        : text(limit) {
        QObject::connect(&runner, &TVxSThread::output, [this](const QString& piece, qint64 skip) {
            text.append(piece, skip);
            ++batches;
        });
        QObject::connect(&runner, &TVxSThread::finished, [this](int s) {
            status = s;
            done = true;
        });
    }
    bool waitDone(int ms = 20000) {
        return QTest::qWaitFor([this] { return done; }, ms);
    }

    OutputText text;
    int batches = 0;
    int status = -1;
    bool done = false;
};

// Processes whose parent is this test and that are zombies: children nobody reaped.
int ownZombies() {
    int count = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& name : pids) {
        bool ok = false;
        const int pid = name.toInt(&ok);
        platform::ProcessInfo info;
        if (ok && platform::ProcessTable::read(pid, &info) && info.parent == getpid() &&
            info.state == 'Z') {
            ++count;
        }
    }
    return count;
}

class RunnerTest : public ::testing::Test {
protected:
    QString run(const QString& command, int* chunks = nullptr) {
        TVxSThread runner;
        Collector collector(runner);
        EXPECT_EQ(runner.start(command, dir.path()), 0);
        EXPECT_TRUE(collector.waitDone());
        EXPECT_FALSE(runner.isRunning());
        if (chunks) {
            *chunks = int(runner.chunks());
        }
        return collector.text.text();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(RunnerTest, CommandsAndTheirOutput) {
    struct Case {
        const char* name;
        QString command;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"nothing printed", "true", ""},
        {"standard error joined", "echo out; echo err >&2; echo end", "out\nerr\nend\n"},
        {"runs in the folder given", "pwd", dir.path() + "\n"},
        {"standard input is empty", "cat; read line; echo \"read gave $?\"", "read gave 1\n"},
        {"invalid UTF-8 replaced", "printf 'a\\377b\\303'", QStringLiteral(u"a\uFFFDb\uFFFD")},
        {"accented names", "printf '\\303\\241rv\\303\\255z'", QStringLiteral(u"árvíz")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.command), c.expected);
    }
}

TEST_F(RunnerTest, UnknownCommandShowsTheShellsMessage) {
    const QString text = run(QStringLiteral("no-such-command-tandrel"));
    EXPECT_TRUE(text.contains(QStringLiteral("no-such-command-tandrel")));
    EXPECT_TRUE(text.contains(QStringLiteral("not found")));
}

TEST_F(RunnerTest, LongOutputArrivesOnceInManyChunks) {
    QString expected;
    for (int i = 1; i <= 200000; ++i) {
        expected += QString::number(i) + QLatin1Char('\n');
    }
    int chunks = 0;
    EXPECT_EQ(run(QStringLiteral("seq 1 200000"), &chunks), expected);
    EXPECT_GT(chunks, 1);
}

TEST_F(RunnerTest, OutputWaitingWhenTheCommandEndsArrivesAtOnce) {
    // Batches of 1,000 characters at most a minute apart: the output of a command that has
    // ended must not wait for them.
    TVxSThread::Options options;
    options.batchChars = 1000;
    options.batchMs = 60000;
    TVxSThread runner(options);
    Collector collector(runner);
    QString expected;
    for (int i = 1; i <= 20000; ++i) {
        expected += QString::number(i) + QLatin1Char('\n');
    }
    ASSERT_EQ(runner.start(QStringLiteral("seq 1 20000"), dir.path()), 0);
    ASSERT_TRUE(collector.waitDone(20000));
    EXPECT_EQ(collector.text.text(), expected);
    EXPECT_EQ(collector.status, 0);
    EXPECT_FALSE(runner.isRunning());
}

TEST_F(RunnerTest, DroppedOutputIsCountedExactly) {
    // Megabytes of output, most of which is dropped before it is ever decoded: the area holds
    // the very end of the text and counts exactly what came before, broken bytes, characters
    // beyond U+FFFF and CR LF included.
    QByteArray bytes;
    for (int i = 0; bytes.size() < 3'000'000; ++i) {
        bytes += "line " + QByteArray::number(i) + " \xC5\x91 \xE2\x82\xAC \xF0\x9F\x98\x80";
        bytes += i % 7 == 0 ? "\xFF\xC3\r\n" : i % 5 == 0 ? "\r" : "\n";
    }
    QFile file(dir.filePath(QStringLiteral("out")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QString whole = [&] {
        console::OutputDecoder decoder;
        QString text = decoder.decode(bytes);
        return text + decoder.finish();
    }();
    TVxSThread::Options options;
    options.keepChars = 100'000;
    options.batchChars = 20'000;
    TVxSThread runner(options);
    Collector collector(runner, 100'000);
    ASSERT_EQ(runner.start(QStringLiteral("cat out"), dir.path()), 0);
    ASSERT_TRUE(collector.waitDone());
    EXPECT_GT(collector.text.dropped(), 2'000'000);
    EXPECT_EQ(collector.text.dropped() + collector.text.size(), whole.size());
    EXPECT_EQ(collector.text.text(), whole.right(collector.text.size()));
}

TEST_F(RunnerTest, BinaryOutputIsShownWithoutHarm) {
    const QString text = run(QStringLiteral("head -c 300000 /dev/urandom"));
    EXPECT_GT(text.size(), 1000);
}

TEST_F(RunnerTest, ChildKeepsNoDescriptorOfOurs) {
    // A descriptor opened without close-on-exec must still not reach the command.
    const int leaky = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);
    const QString text = run(QStringLiteral("exec ls /proc/self/fd"));
    ::close(leaky);
    const QStringList listed = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QSet<QString> fds(listed.cbegin(), listed.cend());
    // 0-2 and the one ls reads the folder with.
    EXPECT_EQ(fds, (QSet<QString>{"0", "1", "2", "3"}));
}

// The shell enters the folder itself: one that is gone ends it with the shell's word, and the
// command never runs.
TEST_F(RunnerTest, AFolderThatIsGoneEndsTheShellBeforeTheCommand) {
    TVxSThread runner;
    Collector collected(runner);
    ASSERT_EQ(runner.start(QStringLiteral("echo ran"), dir.path() + "/gone"), 0);
    ASSERT_TRUE(collected.waitDone());
    const QString text = collected.text.text();
    EXPECT_FALSE(text.contains("ran")) << text.toStdString();
    EXPECT_TRUE(text.contains("gone")) << text.toStdString();
    EXPECT_NE(collected.status, 0);
}

TEST_F(RunnerTest, StopEndsTheWholeGroup) {
    struct Case {
        const char* name;
        QString command;
    };
    const std::vector<Case> cases = {
        {"background jobs", "sleep 1000 & sleep 1000 & wait"},
        {"a job that ignores SIGTERM", "trap '' TERM; sleep 1000 & wait"},
        {"output still flowing", "echo started; while :; do echo more; done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVxSThread::Options options;
        options.graceMs = 200;
        TVxSThread runner(options);
        Collector collector(runner, 100000);
        ASSERT_EQ(runner.start(c.command, dir.path()), 0);
        const pid_t group = pid_t(runner.pid());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return platform::ProcessTable::group(group).size() >= 2 || collector.batches; },
            5000));
        runner.stop();
        ASSERT_TRUE(collector.waitDone(5000));
        EXPECT_FALSE(platform::ProcessTable::groupAlive(group));
        EXPECT_EQ(ownZombies(), 0);
    }
}

TEST_F(RunnerTest, DestroyingTheRunnerLeavesNoProcess) {
    pid_t group = 0;
    {
        TVxSThread runner;
        ASSERT_EQ(runner.start(QStringLiteral("sleep 1000 & sleep 1000 & wait"), dir.path()), 0);
        group = pid_t(runner.pid());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return platform::ProcessTable::group(group).size() >= 3; }, 5000));
    }
    EXPECT_FALSE(platform::ProcessTable::groupAlive(group));
    EXPECT_EQ(ownZombies(), 0);
}

TEST_F(RunnerTest, EndlessOutputStaysWithinTheLimit) {
    TVxSThread::Options options;
    options.keepChars = 50000;
    options.batchChars = 20000;
    TVxSThread runner(options);
    Collector collector(runner, 50000);
    ASSERT_EQ(runner.start(QStringLiteral("yes tandrel"), dir.path()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.bytes() > 5'000'000; }, 20000));
    runner.stop();
    ASSERT_TRUE(collector.waitDone(5000));
    EXPECT_LE(collector.text.size(), 50000);
    EXPECT_GT(collector.text.dropped(), 1'000'000);
    // What is held is whole lines of the output (the last one may be cut by the stop).
    for (qint64 i = 0; i + 1 < collector.text.lineCount(); ++i) {
        ASSERT_EQ(collector.text.line(i), QStringLiteral("tandrel")) << "line " << i;
    }
}
