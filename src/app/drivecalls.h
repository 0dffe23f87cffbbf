#pragma once
// The steps of the main window's commands that touch a path on a drive that may not answer.
// Each runs on a worker with the drive's deadline (platform::DeadlineCall); past it, the window
// says that the drive does not answer and the command goes no further.
#include "app/mainform.h"
#include "platform/deadlinecall.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

// Runs work, which touches path, on a worker; answered gets its result on the window's thread,
// while owner lives. name: the command's own call of owner (a newer call of it drops the
// answer of the one before). Past the deadline, dialogs say that the drive does not answer.
// work must own what it uses.
template <typename Result>
void askDrive(MainForm& form, QObject& owner, platform::Dialogs& dialogs, const QString& name,
              const QString& path, std::function<Result()> work,
              std::function<void(Result)> answered) {
    platform::DeadlineCall::of(owner, name).start<Result>(
        path, std::move(work),
        [&form, &dialogs, path, answered = std::move(answered)](std::optional<Result> result) {
            if (result) {
                answered(std::move(*result));
            } else {
                form.tellDriveDoesNotAnswer(path, dialogs);
            }
        });
}

// The same for a command of the main window itself.
template <typename Result>
void askDrive(MainForm& form, const QString& name, const QString& path,
              std::function<Result()> work, std::function<void(Result)> answered) {
    askDrive<Result>(form, form, form.dialogs(), name, path, std::move(work),
                     std::move(answered));
}

// What opening a file or starting a program gave: 0 or an errno value, and the reason to show
// when it failed (empty: the system's text for the error).
struct Started {
    int error = 0;
    QString reason;
};

// Opens or starts something for path (a file, a program in a folder) on a worker: path is
// looked at first, and once the drive has missed its deadline nothing is started. A failure
// is shown as a warning.
void startOnDrive(MainForm& form, const QString& name, const QString& path,
                  std::function<Started()> start);
