#pragma once
// OperationUi for tests and for runs without a window: answers come from queues (then from
// the defaults), and everything asked or shown is recorded.
#include "platform/operationui.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace platform {

class ScriptedOperationUi : public OperationUi {
public:
    // Answers used in order; when a queue is empty the default answers. The defaults stop
    // the operation, so an unexpected question never changes files.
    std::deque<ConflictAnswer> conflictAnswers;
    std::deque<MergeAnswer> mergeAnswers;
    std::deque<PermanentDeleteAnswer> permanentDeleteAnswers;
    ConflictAnswer defaultConflictAnswer{ConflictAction::Cancel, false};
    MergeAnswer defaultMergeAnswer{MergeAction::Cancel, false};
    PermanentDeleteAnswer defaultPermanentDeleteAnswer{PermanentDeleteAction::Cancel, false};

    // Set to stop the operation at its next check.
    bool cancel = false;
    // Called for every progress report.
    std::function<void(const OperationProgress&)> onProgress;

    // What the engine did with this UI.
    std::vector<OperationKind> startedKinds;
    int finishedCount = 0;
    int progressCount = 0;
    OperationProgress lastProgress;
    std::vector<Conflict> conflicts;
    std::vector<Conflict> merges;
    QStringList permanentDeleteQuestions;
    QStringList permanentDeleteReasons;
    QStringList messages;
    std::vector<std::vector<OperationFailure>> failureLists;

    void started(OperationKind kind) override;
    void progress(const OperationProgress& progress) override;
    bool cancelRequested() override { return cancel; }
    ConflictAnswer askConflict(const Conflict& conflict) override;
    MergeAnswer askMerge(const Conflict& conflict) override;
    PermanentDeleteAnswer askPermanentDelete(const QString& path, const QString& reason) override;
    void showMessage(const QString& text) override;
    void showFailures(const std::vector<OperationFailure>& failures) override;
    void finished() override;
};

} // namespace platform
