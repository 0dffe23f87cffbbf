#pragma once
// A synchronisation plan carried out through the file operation engine: first the copies to
// the right, then those to the left, then the deletes (to the trash). Copies go folder by
// folder, every new file written whole before it takes its name; an entry of the target is
// replaced only when it is still what the comparison saw, and nothing that appeared or changed
// since is overwritten or deleted: such lines fail with a reason. A stop ends the run between
// two items, or inside a file, whose part is removed. run goes on a job's worker and talks to
// the user only through its RunView: each line as it is done (entryDone), the bytes of the
// item at hand (setBar) and of the whole run (setGauge).
#include "compare/syncplan.h"
#include "platform/operationui.h"
#include "platform/runview.h"
#include "platform/stoptoken.h"

#include <QString>
#include <memory>
#include <vector>

namespace platform {
class Job;
class Texts;
} // namespace platform

namespace compare {

class SyncRun {
public:
    struct Summary {
        int copied = 0;  // lines copied
        int deleted = 0; // lines deleted
        std::vector<platform::OperationFailure> failures;
        bool stopped = false;

        // The closing box: what was done, and what was not and why.
        QString report(const platform::Texts& texts) const;
    };

    // questions: asks before deleting an item for good where its volume has no trash; without
    // it such items stay.
    SyncRun(SyncPlan plan, bool english, platform::RunView& view,
            std::shared_ptr<platform::OperationUi> questions = {});

    Summary run(const platform::StopToken& stop);

    // run as a job of the program's job list; the summary is filled in before the job ends,
    // and the view is kept while it lasts.
    static std::unique_ptr<platform::Job> job(std::shared_ptr<SyncRun> run,
                                              std::shared_ptr<platform::RunView> view,
                                              std::shared_ptr<Summary> summary);

private:
    class EngineUi;
    struct Group;

    void copyGroup(const Group& group, Action action, EngineUi& ui, Summary& summary,
                   const platform::StopToken& stop);
    void deleteLine(std::size_t line, Action action, EngineUi& ui, Summary& summary,
                    const platform::StopToken& stop);
    void lineDone(std::size_t line, const QString& failure, Summary& summary, bool deleted);

    SyncPlan plan_;
    bool english_;
    platform::RunView& view_;
    std::shared_ptr<platform::OperationUi> questions_;
    std::int64_t gaugeDone_ = 0;
    std::int64_t gaugeTotal_ = 0;
};

} // namespace compare
