// The program ended by the session (SIGTERM) or a closed terminal (SIGHUP) keeps its folders.
#include "mainformfixture.h"
#include "support/processsignals.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <signal.h>

class QuitBySignalTest : public MainFormFixture {
protected:
    // What each thread of a process waits in, should it not get far enough: "name state
    // kernel-function" for each.
    static QString threadStates(qint64 pid) {
        QStringList states;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const auto read = [&](const char* name) {
                QFile file(tasks + '/' + task + '/' + QLatin1String(name));
                return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll())
                                                      : QString();
            };
            const QString stat = read("stat");
            const QString name = stat.section('(', 1).section(')', 0, 0);
            const QString state = stat.section(')', 1).trimmed().section(' ', 0, 0);
            states << name + ' ' + state + ' ' + read("wchan");
        }
        return states.join(QStringLiteral(", "));
    }
};

TEST_F(QuitBySignalTest, TermAndHangUpWriteTheConfiguration) {
    makeTree({"start/", "other/"});
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        QFile::remove(ConfigFile::configFilePath());
        QProcess program;
        program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        program.start(TANDREL_PROGRAM,
                      {"--new-window", "-platform", "offscreen", path("start"), path("other")});
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return processCatches(program.processId(), sig); }, 60000))
            << "the program has no handler yet; its threads: "
            << threadStates(program.processId()).toStdString()
            << "; its output: " << program.readAllStandardOutput().toStdString()
            << program.readAllStandardError().toStdString();
        ::kill(pid_t(program.processId()), sig);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        QFile config(ConfigFile::configFilePath());
        ASSERT_TRUE(config.open(QIODevice::ReadOnly));
        const QByteArray text = config.readAll();
        EXPECT_TRUE(text.contains(("BalDirectory=" + path("start")).toUtf8())) << text.data();
        EXPECT_TRUE(text.contains(("JobbDirectory=" + path("other")).toUtf8())) << text.data();
    }
}
