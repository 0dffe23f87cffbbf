#include "viewer/textdocument.h"

#include <algorithm>

namespace viewer {

namespace {

// Where a piece of at most limit characters from start ends, not between the two halves of a
// surrogate pair.
qsizetype cutAt(const QChar* text, qsizetype start, qsizetype end, qsizetype limit) {
    qsizetype cut = std::min(end, start + limit);
    if (cut < end && cut > start + 1 && text[cut].isLowSurrogate()) {
        --cut;
    }
    return cut;
}

} // namespace

TextDocument::TextDocument() : marks_{0}, runs_{Run{0, 1, false}}, runStarts_{0} {}

TextDocument::TextDocument(QString text) : base_(std::move(text)) {
    qsizetype start = 0;
    baseLines_ = 0;
    while (true) {
        if (baseLines_ % LinesPerMark == 0) {
            marks_.push_back(start);
        }
        const BaseLine line = scanLine(start);
        ++baseLines_;
        longest_ = std::max(longest_, line.length);
        if (line.next > base_.size()) {
            break;
        }
        start = line.next;
    }
    marks_.shrink_to_fit();
    runs_.push_back(Run{0, baseLines_, false});
    runStarts_.push_back(0);
    lineCount_ = baseLines_;
}

TextDocument::BaseLine TextDocument::scanLine(qsizetype start) const {
    const QChar* data = base_.constData();
    const qsizetype size = base_.size();
    // A line break within MaxLineLength characters ends the line; else the line is cut there.
    const qsizetype reach = std::min(size, start + MaxLineLength + 1);
    for (qsizetype i = start; i < reach; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'\n' || c == u'\r') {
            const bool pair = c == u'\r' && i + 1 < size && data[i + 1].unicode() == u'\n';
            return BaseLine{start, i - start, false, i + (pair ? 2 : 1)};
        }
    }
    if (size - start > MaxLineLength) {
        const qsizetype cut = cutAt(data, start, size, MaxLineLength);
        return BaseLine{start, cut - start, true, cut};
    }
    // The last line: nothing follows it.
    return BaseLine{start, size - start, false, size + 1};
}

TextDocument::BaseLine TextDocument::baseLine(qsizetype index) const {
    qsizetype at = index - index % LinesPerMark;
    BaseLine line;
    if (lastIndex_ >= at && lastIndex_ <= index) {
        at = lastIndex_;
        line = last_;
    } else {
        line = scanLine(marks_[std::size_t(index / LinesPerMark)]);
    }
    while (at < index) {
        line = scanLine(line.next);
        ++at;
    }
    lastIndex_ = index;
    last_ = line;
    return line;
}

TextDocument::Place TextDocument::place(qsizetype index) const {
    const auto found = std::upper_bound(runStarts_.begin(), runStarts_.end(), index);
    const std::size_t run = std::size_t(found - runStarts_.begin()) - 1;
    return Place{run, runs_[run].first + (index - runStarts_[run])};
}

QString TextDocument::line(qsizetype index) const {
    const Place at = place(index);
    if (runs_[at.run].edited) {
        return edits_[std::size_t(runs_[at.run].first)].text;
    }
    const BaseLine l = baseLine(at.baseLine);
    return base_.mid(l.start, l.length);
}

qsizetype TextDocument::lineLength(qsizetype index) const {
    const Place at = place(index);
    if (runs_[at.run].edited) {
        return edits_[std::size_t(runs_[at.run].first)].text.size();
    }
    return baseLine(at.baseLine).length;
}

bool TextDocument::continues(qsizetype index) const {
    const Place at = place(index);
    if (runs_[at.run].edited) {
        return edits_[std::size_t(runs_[at.run].first)].continues;
    }
    return baseLine(at.baseLine).continues;
}

TextPosition TextDocument::end() const {
    const qsizetype last = lineCount() - 1;
    return TextPosition{last, lineLength(last)};
}

TextPosition TextDocument::clamp(TextPosition position) const {
    position.line = std::clamp<qsizetype>(position.line, 0, lineCount() - 1);
    position.column = std::clamp<qsizetype>(position.column, 0, lineLength(position.line));
    return position;
}

std::size_t TextDocument::runStartingAt(qsizetype index) {
    if (index >= lineCount_) {
        return runs_.size();
    }
    const Place at = place(index);
    if (runStarts_[at.run] == index) {
        return at.run;
    }
    // Inside a run of the file's lines: it becomes two.
    Run& run = runs_[at.run];
    const qsizetype before = index - runStarts_[at.run];
    const Run after{run.first + before, run.count - before, false};
    run.count = before;
    runs_.insert(runs_.begin() + std::ptrdiff_t(at.run) + 1, after);
    runStarts_.insert(runStarts_.begin() + std::ptrdiff_t(at.run) + 1, index);
    return at.run + 1;
}

void TextDocument::recountFrom(std::size_t run) {
    runStarts_.resize(runs_.size());
    qsizetype line = run == 0 ? 0 : runStarts_[run - 1] + runs_[run - 1].count;
    for (std::size_t i = run; i < runs_.size(); ++i) {
        runStarts_[i] = line;
        line += runs_[i].count;
    }
    lineCount_ = line;
}

qsizetype TextDocument::storeEdit(Piece piece) {
    longest_ = std::max(longest_, piece.text.size());
    if (!freeEdits_.empty()) {
        const qsizetype slot = freeEdits_.back();
        freeEdits_.pop_back();
        edits_[std::size_t(slot)] = std::move(piece);
        return slot;
    }
    edits_.push_back(std::move(piece));
    return qsizetype(edits_.size()) - 1;
}

void TextDocument::appendCut(std::vector<Piece>& out, QString text, bool continues) {
    qsizetype from = 0;
    while (text.size() - from > MaxLineLength) {
        const qsizetype cut = cutAt(text.constData(), from, text.size(), MaxLineLength);
        out.push_back(Piece{text.mid(from, cut - from), true});
        from = cut;
    }
    out.push_back(Piece{from == 0 ? std::move(text) : text.mid(from), continues});
}

void TextDocument::replaceLines(qsizetype first, qsizetype count, std::vector<Piece> pieces) {
    std::vector<Piece> cut;
    for (Piece& piece : pieces) {
        appendCut(cut, std::move(piece.text), piece.continues);
    }
    const std::size_t begin = runStartingAt(first);
    const std::size_t end = runStartingAt(first + count);
    for (std::size_t i = begin; i < end; ++i) {
        if (runs_[i].edited) {
            edits_[std::size_t(runs_[i].first)] = Piece{};
            freeEdits_.push_back(runs_[i].first);
        }
    }
    std::vector<Run> stored;
    stored.reserve(cut.size());
    for (Piece& piece : cut) {
        stored.push_back(Run{storeEdit(std::move(piece)), 1, true});
    }
    runs_.erase(runs_.begin() + std::ptrdiff_t(begin), runs_.begin() + std::ptrdiff_t(end));
    runs_.insert(runs_.begin() + std::ptrdiff_t(begin), stored.begin(), stored.end());
    recountFrom(begin);
}

TextPosition TextDocument::insert(TextPosition at, const QString& text) {
    at = clamp(at);
    const QString current = line(at.line);
    const bool goesOn = continues(at.line);
    std::vector<Piece> pieces;
    qsizetype start = 0;
    QString head = current.left(at.column);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            pieces.push_back(Piece{head + text.mid(start, i - start), false});
            head.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            start = i + 1;
        }
    }
    const QString tail = text.mid(start);
    pieces.push_back(Piece{head + tail + current.mid(at.column), goesOn});
    // The position after the inserted text, before the pieces are cut.
    TextPosition after{at.line + qsizetype(pieces.size()) - 1,
                       (pieces.size() == 1 ? at.column : 0) + tail.size()};
    replaceLines(at.line, 1, std::move(pieces));
    // Cutting moved the end when a piece grew past the limit.
    while (after.column > lineLength(after.line) && continues(after.line)) {
        after.column -= lineLength(after.line);
        ++after.line;
    }
    return clamp(after);
}

void TextDocument::remove(TextPosition from, TextPosition to) {
    from = clamp(from);
    to = clamp(to);
    if (to < from) {
        std::swap(from, to);
    }
    if (from == to) {
        return;
    }
    const QString joined = line(from.line).left(from.column) + line(to.line).mid(to.column);
    replaceLines(from.line, to.line - from.line + 1, {Piece{joined, continues(to.line)}});
}

QString TextDocument::text(TextPosition from, TextPosition to) const {
    from = clamp(from);
    to = clamp(to);
    if (to < from) {
        std::swap(from, to);
    }
    if (from.line == to.line) {
        return line(from.line).mid(from.column, to.column - from.column);
    }
    QString out = line(from.line).mid(from.column);
    for (qsizetype i = from.line; i < to.line; ++i) {
        if (!continues(i)) {
            out += QLatin1Char('\n');
        }
        out += i + 1 == to.line ? line(i + 1).left(to.column) : line(i + 1);
    }
    return out;
}

} // namespace viewer
