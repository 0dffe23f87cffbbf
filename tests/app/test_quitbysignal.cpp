// The program ended by the session (SIGTERM) or a closed terminal (SIGHUP) keeps its folders.
#include "mainformfixture.h"
#include "support/processsignals.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <signal.h>

class QuitBySignalTest : public MainFormFixture {};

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
        ASSERT_TRUE(waitUntil([&] { return processCatches(program.processId(), sig); }, 60000));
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
