#pragma once
// Writing a small file so that it is either there whole or not at all: the bytes go to a new
// file beside it, which is then renamed over the name.
#include <QByteArray>
#include <QString>

namespace viewer {

class AtomicFile {
public:
    // Returns 0 or the errno of the step that failed; nothing is left behind on failure. An
    // existing file of that name is replaced.
    static int write(const QString& path, const QByteArray& bytes);
};

} // namespace viewer
