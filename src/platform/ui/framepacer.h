#pragma once
// Paints each window at most once a frame of its screen. Qt paints a window as soon as the
// event loop gets to the request, so a key repeating faster than the screen refreshes (or
// PageDowns sent every 10 ms) paints frames that no screen ever shows, and the X server copies
// each of them. Installed on the application, the pacer holds a window's paint request that
// comes within a frame of its last paint until that frame is over; everything that changed
// meanwhile is painted then, in one go. A request after a pause is painted at once.
#include <QElapsedTimer>
#include <QHash>
#include <QObject>

namespace platform {

class FramePacer : public QObject {
    Q_OBJECT
public:
    explicit FramePacer(QObject* parent = nullptr);

    // How long a request at now (ms) waits after the last paint at lastPaint (ms, or negative
    // when there was none) with frames of intervalMs: 0 to paint at once.
    static int delayFor(qint64 now, qint64 lastPaint, int intervalMs);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Window {
        qint64 lastPaint = -1;
        bool held = false; // a request waits for its frame
    };

    QElapsedTimer clock_;
    QHash<QObject*, Window> windows_;
};

} // namespace platform
