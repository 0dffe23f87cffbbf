#pragma once
// The Delete of the search results archive window without the window: the question first
// (confirm), then the listed items deleted for good by the file operation engine, from the
// last to the first, each one leaving the window's list as it goes (run). What could not be
// deleted is kept for one closing report. confirm touches no file, so a window calls it on
// its own thread; run goes on a job's worker.
#include "platform/operationui.h"
#include "platform/runview.h"
#include "platform/stoptoken.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace platform {
class Job;
}

class DeleteRun {
public:
    struct Summary {
        int deleted = 0;
        std::vector<platform::OperationFailure> failures;
        bool stopped = false;

        // The closing box: what stayed and why; empty when everything went.
        QString report() const;
    };

    DeleteRun(QStringList paths, bool english, platform::RunView& view);

    // "Are you sure delete?" with the first entries; true for Yes.
    bool confirm();
    // Deletes the items once confirm said yes; otherwise nothing.
    Summary run(const platform::StopToken& stop);

    // run as a job of the program's job list; the summary is filled in before the job ends,
    // and the view is kept while it lasts.
    static std::unique_ptr<platform::Job> job(std::shared_ptr<DeleteRun> run,
                                              std::shared_ptr<platform::RunView> view,
                                              std::shared_ptr<Summary> summary);

    // The question: the whole list when it has fewer than five entries, else its first five.
    static QString question(const QStringList& paths);

private:
    QStringList paths_;
    bool english_;
    platform::RunView& view_;
    bool confirmed_ = false;
};
