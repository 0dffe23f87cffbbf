// Tandrel: a two-panel file manager.
#include "app/application.h"
#include "app/commandline.h"
#include "app/filemanagerrequests.h"
#include "app/mainform.h"

#include "settings/configfile.h"
#include "settings/languagetable.h"
#include "settings/styletable.h"
#include "settings/ui/styleengine.h"

#include "platform/deadline.h"
#include "platform/deadlinecall.h"
#include "platform/elevatedstart.h"
#include "platform/exitsupervisor.h"
#include "platform/filemanagerbus.h"
#include "platform/folderlisting.h"
#include "platform/iconlist.h"
#include "platform/launcher.h"
#include "platform/quitsignals.h"
#include "platform/systemerror.h"
#include "platform/threadpools.h"
#include "platform/ui/framepacer.h"
#include "platform/ui/widgetdialogs.h"
#include "platform/volumes.h"
#include "platform/workerthreads.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

namespace {

CommandLine::Kind askedKind(const QString& path) {
    if (platform::FolderListing::isFolder(path)) {
        return CommandLine::Kind::Folder;
    }
    return platform::FolderListing::exists(path) ? CommandLine::Kind::File
                                                 : CommandLine::Kind::Missing;
}

// A path given on the command line may lie on a mount that does not answer: one whose drive
// keeps silent past the deadline is taken for a folder, which its panel then shows as not
// responding.
CommandLine::Kind pathKind(const QString& path) {
    return platform::DeadlineCall::waitFor<CommandLine::Kind>(path,
                                                              [path] { return askedKind(path); })
        .value_or(CommandLine::Kind::Folder);
}

void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// --help and --version need no display: they are answered before any window system is touched.
int answerInText(int argc, char** argv) {
    QCoreApplication core(argc, argv);
    const CommandLine line =
        CommandLine::parse(QCoreApplication::arguments(), QDir::currentPath(), pathKind);
    if (line.mode == CommandLine::Mode::Version) {
        print(stdout, CommandLine::versionText());
        return 0;
    }
    const QString languageFile =
        LanguageTable::findFile(QCoreApplication::applicationDirPath(), true);
    print(stdout, CommandLine::helpText(
                      QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                      ConfigFile::configFilePath(),
                      languageFile.isEmpty() ? QString() : QFileInfo(languageFile).absolutePath()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QStringList rawArgs;
    for (int i = 0; i < argc; ++i) {
        rawArgs << QString::fromLocal8Bit(argv[i]);
    }
    if (CommandLine::wantsTextOnly(rawArgs)) {
        return answerInText(argc, argv);
    }
    // Before any thread starts: from here on this runs in the child, and the process that
    // was started waits for it.
    platform::ExitSupervisor::runProgramInChild();
    // The token of the launcher that started us, before the window system takes it.
    const QString startupId =
        qEnvironmentVariable("XDG_ACTIVATION_TOKEN", qEnvironmentVariable("DESKTOP_STARTUP_ID"));

    Application app(argc, argv);
    // Windows paint at most once a frame of their screen.
    platform::FramePacer framePacer;
    app.installEventFilter(&framePacer);
    platform::ThreadPools::reserveGlobalForPainting();
    Application::setApplicationName(QStringLiteral("Tandrel"));
    Application::setApplicationVersion(QStringLiteral(TANDREL_VERSION));
    // The desktop entry tandrel.desktop and its icon stand for the program's windows.
    Application::setDesktopFileName(QStringLiteral("tandrel"));
    Application::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("tandrel"), QIcon(QStringLiteral(":/icons/tandrel.svg"))));

    // Qt has taken its own options (-platform, -display, ...) out of the arguments by now.
    const CommandLine line =
        CommandLine::parse(Application::arguments(), QDir::currentPath(), pathKind);
    for (const QString& message : line.messages) {
        print(stderr, message + QLatin1Char('\n'));
    }
    if (line.mode == CommandLine::Mode::Error) {
        return 2;
    }

    // One window serves the session: while another instance holds the bus name, it opens the
    // folders, and a second window would overwrite its configuration at exit.
    auto bus = std::make_optional<platform::FileManagerBus>();
    if (!line.newWindow && bus->claim() == platform::FileManagerBus::Claim::Taken) {
        if (platform::FileManagerBus::showInRunningInstance(line.folders, startupId)) {
            return 0;
        }
        print(stderr, QStringLiteral("tandrel: the running Tandrel does not answer; this one "
                                     "opens a window of its own\n"));
    }

    StyleEngine::applyByName(StyleTable::name(StyleTable::GlowIndex));
    // The panels start on the start folder, but the process does not stay there.
    platform::FolderListing::leaveStartFolder();

    platform::SystemVolumes volumes;
    platform::SystemLauncher launcher;
    int code = 0;
    {
        platform::WidgetDialogs dialogs(nullptr);
        MainForm form(MainFormServices{volumes, dialogs, launcher}, nullptr, line.folders,
                      line.items);
        dialogs.setParent(&form);
        bus->setHandler(
            [&form](platform::FileManagerBus::Request request, const QStringList& paths,
                    const QString& id) { answerFileManagerRequest(form, request, paths, id); });
        // Only now: building the window connects to the session bus, which may start one
        // with fork(), and a child forked while another thread allocates can hang (under
        // the sanitizers' allocator).
        platform::IconList::prepareInBackground();
        // A session that ends, or `kill`: the configuration is written and the program ends
        // as after Alt+F4, without questions.
        platform::QuitSignals quitSignals;
        QObject::connect(&quitSignals, &platform::QuitSignals::received, &form, [&form] {
            form.writeConfiguration();
            Application::quit();
        });
        platform::ExitSupervisor::signalsHandled();
        form.show();
        if (!line.readyFile.isEmpty()) {
            // The instance that started this one as administrator closes once the window is up.
            QTimer::singleShot(0, &form, [file = line.readyFile] {
                if (const int error = platform::ElevatedStart::signalReady(file)) {
                    print(stderr, QStringLiteral("tandrel: %1: %2\n")
                                      .arg(file, platform::systemErrorText(error)));
                }
            });
        }
        code = Application::exec();
        bus->setHandler({});
    }
    // The configuration is written and the windows are closed. Workers that were told to stop
    // end within moments; one stuck on a mount that does not answer cannot be joined: end
    // without waiting for it (and without freeing what it may still use). The bus name goes
    // first, so that a Tandrel started next serves the session itself.
    for (int i = 0; i < 20 && platform::WorkerThreads::running() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (platform::WorkerThreads::running() > 0 || platform::stuckCalls() > 0) {
        bus.reset();
        platform::ExitSupervisor::exitNow(code);
    }
    return code;
}
