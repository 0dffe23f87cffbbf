#include "support/scriptedoperationui.h"

namespace platform {

namespace {

template <typename Answer> Answer next(std::deque<Answer>& queue, const Answer& fallback) {
    if (queue.empty()) {
        return fallback;
    }
    Answer answer = queue.front();
    queue.pop_front();
    return answer;
}

} // namespace

void ScriptedOperationUi::started(OperationKind kind) {
    startedKinds.push_back(kind);
}

void ScriptedOperationUi::progress(const OperationProgress& p) {
    ++progressCount;
    lastProgress = p;
    if (onProgress) {
        onProgress(p);
    }
}

ConflictAnswer ScriptedOperationUi::askConflict(const Conflict& conflict) {
    conflicts.push_back(conflict);
    return next(conflictAnswers, defaultConflictAnswer);
}

MergeAnswer ScriptedOperationUi::askMerge(const Conflict& conflict) {
    merges.push_back(conflict);
    return next(mergeAnswers, defaultMergeAnswer);
}

PermanentDeleteAnswer ScriptedOperationUi::askPermanentDelete(const QString& path,
                                                              const QString& reason) {
    permanentDeleteQuestions << path;
    permanentDeleteReasons << reason;
    return next(permanentDeleteAnswers, defaultPermanentDeleteAnswer);
}

void ScriptedOperationUi::showMessage(const QString& text) {
    messages << text;
}

void ScriptedOperationUi::showFailures(const std::vector<OperationFailure>& failures) {
    failureLists.push_back(failures);
}

void ScriptedOperationUi::finished() {
    ++finishedCount;
}

} // namespace platform
