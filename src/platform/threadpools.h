#pragma once
// Which thread pool does what. Qt's painting splits every fill of more than about a hundred
// pixel rows into pieces for QThreadPool::globalInstance() and waits for them: on a machine
// with many cores each PageDown of a panel woke a dozen threads several times for fills that
// take a fraction of a millisecond. The global pool is kept to two threads and to Qt's own
// painting, so that a fill never waits behind the program's work; that work (pictures decoded
// for the viewer and the picture search) runs in a pool of its own.
#include <QThreadPool>

namespace platform {

class ThreadPools {
public:
    // Sets the global pool up for painting; call once, right after the application object.
    static void reserveGlobalForPainting();
    // The pool for the program's own short tasks (QtConcurrent::run(&ThreadPools::work(), ...)).
    static QThreadPool& work();
};

} // namespace platform
