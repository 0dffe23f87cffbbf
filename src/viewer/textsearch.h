#pragma once
// Finding a text in the text view's document, without regard to case, on a worker (the
// document is a copy the window hands over, so the user may go on editing). A line the
// document keeps in pieces is searched as the one line it is. The stop flag is polled every
// few thousand lines.
#include "viewer/textdocument.h"

#include <QString>
#include <atomic>

namespace viewer {

class TextSearch {
public:
    struct Result {
        bool found = false;
        bool stopped = false;
        TextPosition start;
        TextPosition end;
    };

    // forward: the first match starting at from or after it; backward: the last match
    // starting before from. The needle holds no line break.
    static Result find(const TextDocument& document, const QString& needle, TextPosition from,
                       bool forward, const std::atomic<bool>* stop = nullptr);
};

} // namespace viewer
