#pragma once
// Makes the thumbnails of a picture search on a small pool of worker threads: the rows on
// screen first, then the rest in order. Each finished thumbnail comes back to the main thread
// through a queued call, packed for keeping as well; nothing waits for a worker, and a queue
// that is cleared or destroyed drops what its workers still finish.
#include "platform/path.h"
#include "search/picturethumbnailer.h"

#include <QImage>
#include <QObject>
#include <memory>
#include <vector>

namespace search {

class PictureThumbnailQueue : public QObject {
    Q_OBJECT
public:
    explicit PictureThumbnailQueue(std::shared_ptr<const PictureThumbnailer> thumbnailer,
                                   QObject* parent = nullptr);
    ~PictureThumbnailQueue() override;

    // The pictures of the next rows, in row order.
    void append(const std::vector<platform::Path>& paths);
    // Forgets every row and what is still being made (a new search).
    void clear();
    // Rows first to last (inclusive) are on screen: they come before the rest.
    void setVisibleRows(int first, int last);
    // Rows whose thumbnails are neither made nor being made.
    int waiting() const;

    // The pool's size: the machine's cores, at least two, at most four.
    static int threadCount();

Q_SIGNALS:
    void thumbnailReady(int row, const search::PictureThumbnailer::Result& result);
    // Every row given so far has its thumbnail (or has failed).
    void allDone();

private:
    struct State;
    void startWorkers();
    void deliver(unsigned generation, int row, const PictureThumbnailer::Result& result);

    std::shared_ptr<State> state_;
};

} // namespace search
