#pragma once
// One run of the picture search's walk on a thread of its own. Finds arrive on the main thread
// in batches as signals; stop() asks the walk to end, and a run that is destroyed delivers
// nothing more (its thread finishes on its own and is never waited for).
#include "search/picturewalk.h"

#include <QObject>
#include <memory>

namespace search {

class PictureSearchRun : public QObject {
    Q_OBJECT
public:
    explicit PictureSearchRun(QObject* parent = nullptr);
    ~PictureSearchRun() override;

    // Starts walking root; a run that is still going is stopped and forgotten first.
    void start(const platform::Path& root);
    void stop();
    bool isRunning() const { return running_; }

Q_SIGNALS:
    void found(const std::vector<search::FoundPicture>& batch, int total);
    void examining(const QString& folder);
    // stopped: the run ended by a stop request rather than at the end of the tree.
    void finished(bool stopped);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    bool running_ = false;
};

} // namespace search
