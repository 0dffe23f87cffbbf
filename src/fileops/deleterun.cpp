#include "fileops/deleterun.h"

#include "platform/fileoperation.h"
#include "platform/itemset.h"
#include "platform/job.h"
#include "platform/path.h"
#include "platform/systemerror.h"
#include "platform/texts.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// The engine's side of the run: a stop cancels, and failures come back in the result (the
// run reports them once, at its end).
class EngineUi : public platform::OperationUi {
public:
    EngineUi(const platform::StopToken& stop, bool english) : stop_(stop), english_(english) {}

    void started(platform::OperationKind) override {}
    void progress(const platform::OperationProgress&) override {}
    bool cancelRequested() override { return stop_.stopRequested(); }
    platform::ConflictAnswer askConflict(const platform::Conflict&) override {
        return {platform::ConflictAction::Cancel, true};
    }
    platform::MergeAnswer askMerge(const platform::Conflict&) override {
        return {platform::MergeAction::Cancel, true};
    }
    platform::PermanentDeleteAnswer askPermanentDelete(const QString&, const QString&) override {
        return {platform::PermanentDeleteAction::Delete, true};
    }
    void showMessage(const QString&) override {}
    void showFailures(const std::vector<platform::OperationFailure>&) override {}
    void finished() override {}
    bool english() const override { return english_; }

private:
    const platform::StopToken& stop_;
    bool english_;
};

bool gone(const QString& path) {
    struct stat st {};
    return ::lstat(platform::Path::fromString(path).c_str(), &st) != 0 && errno == ENOENT;
}

} // namespace

DeleteRun::DeleteRun(QStringList paths, bool english, platform::RunView& view)
    : paths_(std::move(paths)), english_(english), view_(view) {}

QString DeleteRun::question(const QStringList& paths) {
    const platform::Texts texts = platform::Texts::current();
    QString text = texts.text("Are you sure delete?") + QStringLiteral("\r\r");
    if (paths.size() < 5) {
        for (const QString& path : paths) {
            text += platform::Path::fromString(path).displayText() + QStringLiteral("\r\n");
        }
    } else {
        for (int i = 0; i < 5; ++i) {
            text += platform::Path::fromString(paths[i]).displayText() + QLatin1Char('\r');
        }
    }
    text += QStringLiteral("\r\t ∑ ") + QString::number(paths.size()) +
            (paths.size() == 1 ? texts.text(" File") : texts.text(" File(s)"));
    return text;
}

QString DeleteRun::Summary::report() const {
    QString text;
    for (const platform::OperationFailure& f : failures) {
        if (!text.isEmpty()) {
            text += QStringLiteral("\r");
        }
        text += platform::Path::fromString(f.path).displayText() + QStringLiteral(": ") + f.reason;
    }
    return text;
}

std::unique_ptr<platform::Job> DeleteRun::job(std::shared_ptr<DeleteRun> run,
                                              std::shared_ptr<platform::RunView> view,
                                              std::shared_ptr<Summary> summary) {
    const QStringList paths = run->paths_;
    return std::make_unique<platform::Job>(
        platform::JobKind::Delete, paths, QString(),
        [run = std::move(run), view = std::move(view),
         summary = std::move(summary)](const platform::StopToken& stop) {
            *summary = run->run(stop);
            platform::OperationResult result;
            result.cancelled = summary->stopped;
            result.failures = summary->failures;
            result.aborted = result.cancelled || !result.failures.empty();
            return result;
        });
}

bool DeleteRun::confirm() {
    confirmed_ = !paths_.isEmpty() &&
                 view_.ask(question(paths_), platform::MessageIcon::Warning,
                           platform::Yes | platform::No | platform::Cancel) == platform::Yes;
    return confirmed_;
}

DeleteRun::Summary DeleteRun::run(const platform::StopToken& stop) {
    Summary summary;
    if (!confirmed_) {
        return summary;
    }
    const int count = int(paths_.size());
    EngineUi ui(stop, english_);
    int handled = 0;
    view_.setBar(0, count);
    view_.setGauge(0, count);
    // From the last entry to the first, so the positions before it stay valid.
    for (int index = count - 1; index >= 0; --index) {
        if (stop.stopRequested()) {
            summary.stopped = true;
            break;
        }
        const QString& path = paths_[index];
        view_.selectEntry(index);
        view_.showName(platform::Path::fromString(path).displayText());
        platform::ItemSetResult items = platform::ItemSet::fromPaths({path});
        if (!items.items) {
            // Gone already counts as deleted; anything else is why it stays.
            if (!gone(path)) {
                summary.failures.push_back({path, items.error, 0});
            }
        } else {
            const platform::OperationResult result =
                platform::FileOperation(ui).removePermanently(*items.items);
            for (const platform::OperationFailure& f : result.failures) {
                summary.failures.push_back(f);
            }
            if (result.cancelled) {
                summary.stopped = true;
            }
        }
        if (gone(path)) {
            ++summary.deleted;
            view_.entryRemoved(index);
        }
        ++handled;
        view_.setBar(handled, count);
        view_.setGauge(handled, count);
        view_.entryDone(index, QString());
    }
    return summary;
}
