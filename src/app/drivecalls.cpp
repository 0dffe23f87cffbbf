#include "app/drivecalls.h"

#include "platform/dialogs.h"
#include "platform/folderlisting.h"
#include "platform/systemerror.h"

void startOnDrive(MainForm& form, const QString& name, const QString& path,
                  std::function<Started()> start) {
    const auto deadline = platform::DeadlineCall::deadlineFromNow();
    askDrive<Started>(
        form, name, path,
        [path, deadline, start = std::move(start)] {
            // Whether it is there is start's to tell: this only finds a drive that does not
            // answer before anything is started.
            (void)platform::FolderListing::exists(path);
            return platform::DeadlineCall::isPast(deadline) ? Started{} : start();
        },
        [&form](const Started& started) {
            if (started.error != 0) {
                form.dialogs().message(started.reason.isEmpty()
                                           ? platform::systemErrorText(started.error)
                                           : started.reason,
                                       platform::MessageIcon::Warning, platform::Ok);
            }
        });
}
