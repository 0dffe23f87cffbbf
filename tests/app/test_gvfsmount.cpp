// A real network place: an FTP server on 127.0.0.1 (pyftpdlib) mounted through gvfs with the
// Connect command, the password given through the scripted dialogs, seen as a drive, listed,
// and disconnected. gvfs must run on a session bus of its own with this test's folders, so
// tests/app/gvfssession.sh runs these inside dbus-run-session; anywhere else they are skipped.
#include "mainformfixture.h"

#include "app/shellcommands.h"
#include "platform/networkmounts.h"
#include "platform/volumes.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

const char* const python = "/usr/bin/python3";

// Serves root on a free port of 127.0.0.1 for one user; prints the port once it listens.
const char* const serverScript = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
authorizer = DummyAuthorizer()
authorizer.add_user("tester", "pass word", sys.argv[1], perm="elr")
FTPHandler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
)";

class GvfsMount : public MainFormFixture {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("TANDREL_GVFS_SESSION").isEmpty()) {
            GTEST_SKIP() << "needs gvfs on a private session bus (tests/app/gvfssession.sh "
                            "runs these)";
        }
        if (!QFileInfo::exists("/usr/libexec/gvfsd-ftp")) {
            GTEST_SKIP() << "gvfs cannot mount FTP here: install gvfs-backends";
        }
        if (QProcess::execute(python, {"-c", "import pyftpdlib"}) != 0) {
            GTEST_SKIP() << "no FTP server to test against: install python3-pyftpdlib";
        }
        addVolume("/");
        makeTree({"left/", "right/", "served/", "served/hello.txt"});
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();

        server_.start(python, {"-c", serverScript, path("served")});
        ASSERT_TRUE(server_.waitForStarted(10000)) << server_.errorString().toStdString();
        ASSERT_TRUE(waitUntil([&] { return server_.canReadLine(); }, 20000))
            << server_.readAllStandardError().toStdString();
        port_ = server_.readLine().trimmed().toInt();
        ASSERT_GT(port_, 0);
    }

    void TearDown() override {
        // Whatever the test left mounted goes, then the server.
        for (const platform::NetworkMount& mount : platform::NetworkMounts::list()) {
            platform::NetworkMounts mounts;
            bool done = false;
            QObject::connect(&mounts, &platform::NetworkMounts::unmounted,
                             [&done] { done = true; });
            mounts.unmount(mount.uri);
            waitUntil([&] { return done; }, 10000);
        }
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }

    QProcess server_;
    int port_ = 0;
};

TEST_F(GvfsMount, ConnectListsTheServerAsADriveAndDisconnectUnmountsIt) {
    auto form = startForm();
    const QString address = QStringLiteral("ftp://tester@127.0.0.1:%1/").arg(port_);
    // The address, then the login the server asks for.
    dialogs.inputAnswers = {address, QStringLiteral("tester"), QStringLiteral("pass word")};
    form->connectNetworkAction->trigger();

    // The active panel goes to the mount's folder once it is up.
    PanelWidget* panel = form->activePanel();
    QString local;
    const bool mounted = waitUntil(
        [&] {
            if (!dialogs.messages().isEmpty()) {
                return true; // an error: no use waiting
            }
            for (const platform::NetworkMount& mount : platform::NetworkMounts::list()) {
                local = mount.localPath;
            }
            return !local.isEmpty() && panel->panel().state().folder.startsWith(local);
        },
        30000);
    ASSERT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
    if (!mounted && local.isEmpty() && !platform::NetworkMounts::list().empty()) {
        GTEST_SKIP() << "gvfs mounted the server but has no FUSE folder here (no /dev/fuse or "
                        "no right to mount it)";
    }
    ASSERT_TRUE(mounted);
    ASSERT_TRUE(waitForRead(panel->panel()));
    EXPECT_GE(rowOf(panel, "hello.txt"), 0);
    // The address, the user name and the password were asked through the dialogs.
    ASSERT_GE(dialogs.calls.size(), 3u);

    // The mount is a drive.
    platform::SystemVolumes volumes;
    bool isDrive = false;
    for (const platform::Volume& v : volumes.drives()) {
        isDrive = isDrive || QDir::cleanPath(v.mountPoint) == QDir::cleanPath(local);
    }
    EXPECT_TRUE(isDrive) << local.toStdString();

    // Disconnect offers it and unmounts the chosen one.
    QStringList offered;
    form->shellCommands()->execDialog = [&](QDialog& dialog) {
        auto* input = qobject_cast<QInputDialog*>(&dialog);
        if (!input) {
            return int(QDialog::Rejected);
        }
        offered = input->comboBoxItems();
        input->setTextValue(offered.value(0));
        return int(QDialog::Accepted);
    };
    form->disconnectNetworkAction->trigger();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_TRUE(offered[0].contains("127.0.0.1")) << offered[0].toStdString();
    EXPECT_TRUE(waitUntil([] { return platform::NetworkMounts::list().empty(); }, 20000));
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(local + "/hello.txt"); }, 20000));
}

} // namespace
