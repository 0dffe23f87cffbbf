// tandrel-bench thumbnails DIR [--cold]: walks DIR as the picture search does and makes every
// thumbnail with the window's pool of workers, then prints the pictures found, how many came
// from the shared thumbnail cache, the seconds taken and the pictures per second. With --cold
// the cache is a new empty folder (removed afterwards), so every picture is decoded; without
// it the desktop's cache ($XDG_CACHE_HOME/thumbnails) is read and written as the window does.
// A 10 ms timer on the main thread meanwhile gives the longest time the window could not
// have answered a key while the thumbnails arrived (each is turned into a pixmap, as the
// list does when it paints it).
#include "benchcommand.h"

#include "platform/thumbnailcache.h"
#include "search/picturethumbnailqueue.h"
#include "search/picturewalk.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

static const BenchCommand thumbnailsCommand(
    "thumbnails", "DIR [--cold]",
    [](const std::vector<std::string>& args) {
        platform::Path root;
        bool cold = false;
        for (const std::string& arg : args) {
            if (arg == "--cold") {
                cold = true;
            } else {
                root = platform::Path::fromBytes(QByteArrayView(arg.data(), qsizetype(arg.size())));
            }
        }
        if (root.isEmpty()) {
            std::fprintf(stderr, "usage: tandrel-bench thumbnails DIR [--cold]\n");
            return 2;
        }
        QTemporaryDir coldCache;
        const QString cacheRoot = cold ? coldCache.path() : platform::ThumbnailCache::defaultRoot();
        auto cache = std::make_shared<platform::ThumbnailCache>(cacheRoot);
        search::PictureThumbnailQueue queue(
            std::make_shared<search::PictureThumbnailer>(cache, viewer::FrameColours{}));

        QElapsedTimer clock;
        clock.start();
        std::vector<platform::Path> paths;
        search::PictureWalk::Callbacks callbacks;
        callbacks.found = [&](std::vector<search::FoundPicture>&& batch, int) {
            for (auto& picture : batch) {
                paths.push_back(std::move(picture.path));
            }
        };
        search::PictureWalk::run(root, nullptr, callbacks);
        const double walked = clock.nsecsElapsed() / 1e9;

        int made = 0;
        int fromCache = 0;
        int failed = 0;
        QEventLoop loop;
        constexpr qint64 tickMs = 10;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        qint64 last = clock.elapsed();
        qint64 worst = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last - tickMs);
            last = now;
        });
        QObject::connect(&queue, &search::PictureThumbnailQueue::thumbnailReady, &loop,
                         [&](int, const search::PictureThumbnailer::Result& result) {
                             using Status = search::PictureThumbnailer::Status;
                             made += result.status == Status::Made ? 1 : 0;
                             fromCache += result.status == Status::FromCache ? 1 : 0;
                             failed += result.thumbnail.isNull() ? 1 : 0;
                             if (!result.thumbnail.isNull()) {
                                 QPixmap::fromImage(result.thumbnail);
                             }
                         });
        QObject::connect(&queue, &search::PictureThumbnailQueue::allDone, &loop, &QEventLoop::quit);
        if (!paths.empty()) {
            queue.append(paths);
            last = clock.elapsed();
            tick.start(tickMs);
            loop.exec();
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        std::printf("pictures %zu\nmade %d\nfrom-cache %d\nfailed %d\nthreads %d\n"
                    "walk-seconds %.3f\nseconds %.3f\npictures-per-second %.1f\n"
                    "main-thread-worst-delay-ms %lld\n",
                    paths.size(), made, fromCache, failed,
                    search::PictureThumbnailQueue::threadCount(), walked, seconds,
                    seconds > 0 ? double(paths.size()) / seconds : 0.0,
                    static_cast<long long>(std::max<qint64>(0, worst)));
        return failed == 0 ? 0 : 1;
    },
    true);
