#include "viewer/textsearch.h"

namespace viewer {

namespace {

// One line as the file has it: the pieces from first on, while they continue.
struct LogicalLine {
    qsizetype first = 0; // the document's line of its first piece
    qsizetype last = 0;  // and of its last
    QString text;
};

LogicalLine logicalLineAt(const TextDocument& document, qsizetype line) {
    LogicalLine l;
    l.first = line;
    while (l.first > 0 && document.continues(l.first - 1)) {
        --l.first;
    }
    l.last = l.first;
    l.text = document.line(l.first);
    while (document.continues(l.last) && l.last + 1 < document.lineCount()) {
        ++l.last;
        l.text += document.line(l.last);
    }
    return l;
}

// A column of the logical line as a position of the document's pieces.
TextPosition positionIn(const TextDocument& document, const LogicalLine& l, qsizetype column) {
    qsizetype line = l.first;
    while (line < l.last && column > document.lineLength(line)) {
        column -= document.lineLength(line);
        ++line;
    }
    return TextPosition{line, column};
}

// The column of a document position within its logical line.
qsizetype columnIn(const TextDocument& document, const LogicalLine& l, TextPosition p) {
    qsizetype column = p.column;
    for (qsizetype line = l.first; line < p.line; ++line) {
        column += document.lineLength(line);
    }
    return column;
}

} // namespace

TextSearch::Result TextSearch::find(const TextDocument& document, const QString& needle,
                                    TextPosition from, bool forward,
                                    const std::atomic<bool>* stop) {
    Result result;
    if (needle.isEmpty()) {
        return result;
    }
    from = document.clamp(from);
    LogicalLine l = logicalLineAt(document, from.line);
    qsizetype column = columnIn(document, l, from);
    for (int polled = 0;; ++polled) {
        if (polled % 4096 == 0 && stop != nullptr && stop->load()) {
            result.stopped = true;
            return result;
        }
        qsizetype at = -1;
        if (forward) {
            at = l.text.indexOf(needle, column, Qt::CaseInsensitive);
        } else if (column > 0) {
            at = QStringView(l.text)
                     .left(column - 1 + needle.size())
                     .lastIndexOf(needle, column - 1, Qt::CaseInsensitive);
        }
        if (at >= 0) {
            result.found = true;
            result.start = positionIn(document, l, at);
            result.end = positionIn(document, l, at + needle.size());
            return result;
        }
        if (forward) {
            if (l.last + 1 >= document.lineCount()) {
                return result;
            }
            l = logicalLineAt(document, l.last + 1);
            column = 0;
        } else {
            if (l.first == 0) {
                return result;
            }
            l = logicalLineAt(document, l.first - 1);
            column = l.text.size() + 1;
        }
    }
}

} // namespace viewer
