// tandrel-bench thumbnails DIR [--cold]: walks DIR as the picture search does and makes every
// thumbnail with the window's pool of workers, keeping each in the window's list model as the
// window does (a screen of rows painted meanwhile), then prints the pictures found, how many
// came from the shared thumbnail cache and how many from the photos' embedded thumbnails, the
// threads, the seconds and the CPU seconds taken, the pictures per second and per CPU second,
// and the growth of resident memory. With --cold the cache is a new empty folder (removed
// afterwards), so no thumbnail comes from it; without it the desktop's cache
// ($XDG_CACHE_HOME/thumbnails) is read and written as the window does. A 10 ms timer on the
// main thread meanwhile gives the longest time the window could not have answered a key while
// the thumbnails arrived.
#include "benchcommand.h"

#include "platform/thumbnailcache.h"
#include "search/picturelistmodel.h"
#include "search/picturethumbnailqueue.h"
#include "search/picturewalk.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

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

        const auto cpuSeconds = [] {
            timespec now{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
            return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
        };
        // The window's list: a screen of 3 x 10 cells, twice that kept decoded.
        constexpr int screenRows = 30;
        search::PictureListModel model;
        model.setDecodedLimit(2 * screenRows);
        const long residentBefore = BenchCommand::residentKiB();
        const double cpuBefore = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        std::vector<platform::Path> paths;
        search::PictureWalk::Callbacks callbacks;
        callbacks.found = [&](std::vector<search::FoundPicture>&& batch, int) {
            for (const auto& picture : batch) {
                paths.push_back(picture.path);
            }
            model.append(std::move(batch));
        };
        search::PictureWalk::run(root, nullptr, callbacks);
        const double walked = clock.nsecsElapsed() / 1e9;

        int made = 0;
        int embedded = 0;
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
                         [&](int row, const search::PictureThumbnailer::Result& result) {
                             using Status = search::PictureThumbnailer::Status;
                             made += result.status == Status::Made ? 1 : 0;
                             embedded += result.status == Status::Embedded ? 1 : 0;
                             fromCache += result.status == Status::FromCache ? 1 : 0;
                             failed += result.thumbnail.isNull() ? 1 : 0;
                             model.setThumbnail(row, result.packed,
                                                result.status == Status::TooLarge,
                                                result.pictureSize);
                             if (row < screenRows) {
                                 // On screen: the list paints it.
                                 model.data(model.index(row), Qt::DecorationRole);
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
        const double cpu = cpuSeconds() - cpuBefore;
        const long grown = BenchCommand::residentKiB() - residentBefore;
        std::printf("pictures %zu\nmade %d\nembedded %d\nfrom-cache %d\nfailed %d\nthreads %d\n"
                    "walk-seconds %.3f\nseconds %.3f\ncpu-seconds %.3f\n"
                    "pictures-per-second %.1f\npictures-per-cpu-second %.1f\n"
                    "resident-growth-kib %ld (%.0f bytes a picture)\n"
                    "main-thread-worst-delay-ms %lld\n",
                    paths.size(), made, embedded, fromCache, failed,
                    search::PictureThumbnailQueue::threadCount(), walked, seconds, cpu,
                    seconds > 0 ? double(paths.size()) / seconds : 0.0,
                    cpu > 0 ? double(paths.size()) / cpu : 0.0, grown,
                    paths.empty() ? 0.0 : double(grown) * 1024 / double(paths.size()),
                    static_cast<long long>(std::max<qint64>(0, worst)));
        return failed == 0 ? 0 : 1;
    },
    true);
