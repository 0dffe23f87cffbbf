// Tandrel: a two-panel file manager.
#include "app/application.h"
#include "app/mainform.h"

#include "platform/folderlisting.h"
#include "platform/iconlist.h"
#include "platform/launcher.h"
#include "platform/ui/widgetdialogs.h"
#include "platform/volumes.h"
#include "platform/workerthreads.h"

#include <QStyleFactory>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Tandrel"));
    Application::setApplicationVersion(QStringLiteral(TANDREL_VERSION));
    Application::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The panels start on the start folder, but the process does not stay there.
    platform::FolderListing::leaveStartFolder();

    platform::SystemVolumes volumes;
    platform::SystemLauncher launcher;
    int code = 0;
    {
        platform::WidgetDialogs dialogs(nullptr);
        MainForm form(MainFormServices{volumes, dialogs, launcher});
        dialogs.setParent(&form);
        form.show();
        code = Application::exec();
    }
    // The configuration is written. Workers that were told to stop end within moments; one
    // stuck on a mount that does not answer cannot be joined: end without waiting for it (and
    // without freeing what it may still use).
    for (int i = 0; i < 20 && platform::WorkerThreads::running() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (platform::WorkerThreads::running() > 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
