// Tandrel: a two-panel file manager.
#include "app/application.h"
#include "app/mainform.h"

#include "platform/folderlisting.h"
#include "platform/iconlist.h"
#include "platform/launcher.h"
#include "platform/ui/widgetdialogs.h"
#include "platform/volumes.h"

#include <QStyleFactory>

int main(int argc, char** argv) {
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Tandrel"));
    Application::setApplicationVersion(QStringLiteral(TANDREL_VERSION));
    Application::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The panels start on the start folder, but the process does not stay there.
    platform::FolderListing::leaveStartFolder();

    platform::SystemVolumes volumes;
    platform::SystemLauncher launcher;
    platform::WidgetDialogs dialogs(nullptr);
    MainForm form(MainFormServices{volumes, dialogs, launcher});
    dialogs.setParent(&form);
    form.show();
    return Application::exec();
}
