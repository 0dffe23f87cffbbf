// The desktop's file-manager interface on a private session bus (run through dbussession.sh;
// skipped elsewhere): what gdbus calls do to the window, and a second start of the program,
// which opens its folder in the running window unless it is told --new-window.
#include "mainformfixture.h"
#include "support/processsignals.h"

#include "app/filemanagerrequests.h"
#include "fileops/ui/propertiesdialog.h"
#include "panels/ui/panelchrome.h"
#include "platform/fileclipboard.h"
#include "platform/filemanagerbus.h"

#include <QApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

using platform::FileManagerBus;

// The service and the window live in the test process while the callers are separate processes, so
// a test has to keep the event loop running while it waits, or a request would get no answer. One
// window with the left panel active is shared by the helpers below.
class FileManagerBusTest : public MainFormFixture {
protected:
    // The skip comes first, so without the private bus nothing is built and form stays null.
    // googletest still calls TearDown after a skip; resetting a null form does nothing.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("TANDREL_DBUS_SESSION")) {
            GTEST_SKIP() << "needs a private session bus (tests/app/dbussession.sh runs these)";
        }
        addVolume("/");
        makeTree({"left/", "right/", "one/", "two words/", "sub/", "sub/a.txt", "sub/b.txt"});
        leftFolder = path("left");
        rightFolder = path("right");
        writeConfig();
        form = startForm();
        // Requests act on the active panel. It is set here because the checks read the left one.
        form->setActivePanel(form->leftPanel());
        ASSERT_EQ(bus.claim(), FileManagerBus::Claim::Claimed);
        // The handler dereferences form whenever a request comes in, so form must exist before
        // this line.
        bus.setHandler([this](FileManagerBus::Request request, const QStringList& paths,
                              const QString& startupId) {
            answerFileManagerRequest(*form, request, paths, startupId);
        });
    }
    void TearDown() override {
        // Cleared before the window goes: a request arriving in between would reach a null form.
        bus.setHandler({});
        // Properties windows close with their parent.
        form.reset();
    }

    QString uri(const QString& relative) const {
        return QString::fromLatin1(
            platform::FileClipboard::uriOfPath(platform::Path::fromString(path(relative))));
    }

    // Calls a method the way other programs do (gdbus, a process of its own), while the
    // window goes on answering; returns gdbus' output, empty when the call failed.
    static QString call(const char* name, const char* method, const QStringList& uris) {
        // gdbus reads its arguments as GVariant text, so two addresses become ['a','b']. Quotes
        // inside an address are not escaped, so the addresses given must hold no apostrophe. The
        // empty argument after the array is the startup id.
        QStringList quoted;
        for (const QString& u : uris) {
            quoted << QLatin1Char('\'') + u + QLatin1Char('\'');
        }
        QProcess gdbus;
        gdbus.start("gdbus", {"call", "--session", "--dest", name, "--object-path",
                              FileManagerBus::objectPath, "--method",
                              QStringLiteral("org.freedesktop.FileManager1.") + method,
                              QLatin1Char('[') + quoted.join(',') + QLatin1Char(']'), ""});
        // Polled and not blocked on: the reply comes from this very process, and gdbus could not
        // finish while its event loop stood still.
        EXPECT_TRUE(waitUntil([&] { return gdbus.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
        return QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
    }

    PanelTabs& leftTabs() const { return form->chrome(form->leftPanel())->tabs(); }
    QString leftFolderShown() const { return form->leftPanel()->panel().state().folder; }

    std::unique_ptr<MainForm> form;
    FileManagerBus bus;
};

// Both bus names are introspected, since the tests below call through one or the other. The
// opening parenthesis in the searched texts ends the method's name, so a longer name with the same
// beginning would not match.
TEST_F(FileManagerBusTest, TheInterfaceIsServedUnderTheDesktopsNameAndTheProgramsOwn) {
    for (const char* name : {FileManagerBus::serviceName, FileManagerBus::instanceName}) {
        QProcess gdbus;
        gdbus.start("gdbus", {"introspect", "--session", "--dest", name, "--object-path",
                              FileManagerBus::objectPath});
        ASSERT_TRUE(waitUntil([&] { return gdbus.state() == QProcess::NotRunning; }, 20000));
        const QString text = QString::fromUtf8(gdbus.readAllStandardOutput());
        EXPECT_TRUE(text.contains("interface org.freedesktop.FileManager1")) << name;
        for (const char* method : {"ShowFolders(", "ShowItems(", "ShowItemProperties("}) {
            EXPECT_TRUE(text.contains(method)) << name << " " << method;
        }
    }
}

// Four addresses go in and two folders open: the http one and the one on the host "elsewhere" are
// passed over, while "localhost" counts as this machine. The last one is percent-encoded except
// for its slashes, so "two words" travels as "two%20words".
TEST_F(FileManagerBusTest, ShowFoldersOpensEachLocalFolderInANewTabOfTheActivePanel) {
    EXPECT_EQ(call(FileManagerBus::serviceName, "ShowFolders",
                   {uri("one"), "http://example.com/one", "file://elsewhere" + path("one"),
                    "file://localhost" +
                        QString::fromLatin1(QUrl::toPercentEncoding(path("two words"), "/"))}),
              "()");
    // The folder that is last in the request is the one to wait for. Panel folders end in a slash,
    // hence "two words/".
    ASSERT_TRUE(waitUntil([&] { return leftFolderShown() == path("two words/"); }))
        << leftFolderShown().toStdString();
    settle(*form);
    // The folder shown before, then one tab for each local folder; the last is active.
    ASSERT_EQ(leftTabs().count(), 3);
    EXPECT_EQ(leftTabs().captions(), QStringList({"left", "one", "two words"}))
        << leftTabs().captions().join('|').toStdString();
    EXPECT_EQ(leftTabs().active(), 2);
    EXPECT_EQ(form->rightPanel()->panel().state().folder, path("right/"));
}

TEST_F(FileManagerBusTest, ShowItemsOpensTheirFolderWithTheCursorOnTheItem) {
    EXPECT_EQ(call(FileManagerBus::serviceName, "ShowItems", {uri("sub/b.txt")}), "()");
    ASSERT_TRUE(waitUntil([&] { return leftFolderShown() == path("sub/"); }));
    settle(*form);
    EXPECT_EQ(form->leftPanel()->currentRow(), rowOf(form->leftPanel(), "b.txt"));
    EXPECT_EQ(form->activePanel(), form->leftPanel());
}

TEST_F(FileManagerBusTest, ShowItemPropertiesOpensTheirPropertiesWindow) {
    EXPECT_EQ(call(FileManagerBus::instanceName, "ShowItemProperties",
                   {uri("sub/a.txt"), uri("sub/b.txt")}),
              "()");
    // The bus reply does not prove that the window is up, so the top-level widgets are searched
    // until a visible dialog turns up.
    PropertiesDialog* shown = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<PropertiesDialog*>(w); dialog && dialog->isVisible()) {
                shown = dialog;
            }
        }
        return shown != nullptr;
    }));
    // The parent matters to TearDown as well, which relies on it to close the dialog.
    EXPECT_EQ(shown->parentWidget(), form.get());
}

TEST_F(FileManagerBusTest, ASecondStartOpensItsFolderInTheRunningWindow) {
    // Removed after the fixture's window has started, so that a file found at the end could only
    // have been written since.
    QFile::remove(ConfigFile::configFilePath());
    QProcess program;
    // Leak detection is switched off for the child, as a leak report at its exit would change the
    // exit code checked below.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    program.setProcessEnvironment(environment);
    program.start(TANDREL_PROGRAM, {"-platform", "offscreen", path("one")});
    ASSERT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return leftFolderShown() == path("one/"); }));
    // The folder shown before and the new one: two tabs.
    EXPECT_EQ(leftTabs().count(), 2);
    // The second start built no window: it wrote no configuration.
    EXPECT_FALSE(QFile::exists(ConfigFile::configFilePath()));
}

TEST_F(FileManagerBusTest, NewWindowStartsAWindowOfItsOwn) {
    QProcess program;
    program.start(TANDREL_PROGRAM,
                  {"--new-window", "-platform", "offscreen", path("one"), path("two words")});
    ASSERT_TRUE(program.waitForStarted());
    // Up once it would write its configuration on SIGTERM; it asked the running window for
    // nothing.
    ASSERT_TRUE(waitUntil([&] { return processCatches(program.processId(), SIGTERM); }, 60000));
    ::kill(pid_t(program.processId()), SIGTERM);
    // A process that dies of the signal is reported as CrashExit; NormalExit shows that it handled
    // SIGTERM and left by itself.
    ASSERT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // A folder request would have given two tabs, as in the test before; zero means that none
    // arrived.
    EXPECT_EQ(leftTabs().count(), 0);
    EXPECT_NE(leftFolderShown(), path("one/"));
}

} // namespace
