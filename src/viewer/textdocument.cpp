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

TextDocument::TextDocument() {
    lines_.push_back(Line{});
}

TextDocument::TextDocument(QString text) : base_(std::move(text)) {
    const QChar* data = base_.constData();
    const qsizetype size = base_.size();
    qsizetype start = 0;
    auto addLine = [&](qsizetype from, qsizetype to) {
        while (to - from > MaxLineLength) {
            const qsizetype cut = cutAt(data, from, to, MaxLineLength);
            lines_.push_back(Line(from, cut - from, true, false));
            from = cut;
        }
        longest_ = std::max(longest_, to - from);
        lines_.push_back(Line(from, to - from, false, false));
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'\n' || c == u'\r') {
            addLine(start, i);
            if (c == u'\r' && i + 1 < size && data[i + 1].unicode() == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    addLine(start, size);
    longest_ = std::min(longest_, MaxLineLength);
}

QString TextDocument::line(qsizetype index) const {
    const Line& l = lines_[std::size_t(index)];
    if (l.edited()) {
        return edits_[std::size_t(l.start())];
    }
    return base_.mid(l.start(), l.length());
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

TextDocument::Line TextDocument::storeEdit(const QString& text, bool continues) {
    std::int64_t slot;
    if (!freeEdits_.empty()) {
        slot = freeEdits_.back();
        freeEdits_.pop_back();
        edits_[std::size_t(slot)] = text;
    } else {
        slot = std::int64_t(edits_.size());
        edits_.push_back(text);
    }
    longest_ = std::max(longest_, text.size());
    return Line(slot, text.size(), continues, true);
}

void TextDocument::release(const Line& line) {
    if (line.edited()) {
        edits_[std::size_t(line.start())] = QString();
        freeEdits_.push_back(line.start());
    }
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
    for (qsizetype i = first; i < first + count; ++i) {
        release(lines_[std::size_t(i)]);
    }
    std::vector<Line> stored;
    stored.reserve(cut.size());
    for (const Piece& piece : cut) {
        stored.push_back(storeEdit(piece.text, piece.continues));
    }
    const auto begin = lines_.begin() + first;
    const qsizetype common = std::min<qsizetype>(count, qsizetype(stored.size()));
    std::copy(stored.begin(), stored.begin() + common, begin);
    if (count > common) {
        lines_.erase(begin + common, begin + count);
    } else {
        lines_.insert(begin + common, stored.begin() + common, stored.end());
    }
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
