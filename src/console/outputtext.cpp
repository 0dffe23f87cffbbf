#include "console/outputtext.h"

#include <algorithm>

namespace console {

OutputText::OutputText(qsizetype limit) : limit_(std::max<qsizetype>(limit, 16)) {}

void OutputText::clear() {
    first_.clear();
    rest_.clear();
    restBegin_ = 0;
    starts_.clear();
    dropped_ = 0;
    longest_ = 0;
    longestKnown_ = true;
}

qsizetype OutputText::size() const {
    return first_.size() + (hasRest() ? 1 + rest_.size() - restBegin_ : 0);
}

QStringView OutputText::line(qint64 index) const {
    if (index <= 0) {
        return first_;
    }
    if (index >= lineCount()) {
        return {};
    }
    const qsizetype begin = starts_[std::size_t(index - 1)];
    const qsizetype end =
        index < qint64(starts_.size()) ? starts_[std::size_t(index)] - 1 : rest_.size();
    return QStringView(rest_).mid(begin, end - begin);
}

QString OutputText::text() const {
    if (!hasRest()) {
        return first_;
    }
    QString all;
    all.reserve(size());
    all += first_;
    all += QLatin1Char('\n');
    all += QStringView(rest_).mid(restBegin_);
    return all;
}

qsizetype OutputText::longestLine() const {
    if (!longestKnown_) {
        longest_ = first_.size();
        for (qint64 i = 1; i < lineCount(); ++i) {
            longest_ = std::max(longest_, line(i).size());
        }
        longestKnown_ = true;
    }
    return longest_;
}

void OutputText::setFirstLine(const QString& line) {
    if (first_.size() > line.size()) {
        longestKnown_ = false;
    } else {
        longest_ = std::max(longest_, line.size());
    }
    first_ = line;
}

OutputText::Change OutputText::append(QStringView text, qint64 skipped) {
    Change change;
    if (skipped > 0) {
        change.removedLines = lineCount() - 1;
        change.cleared = true;
        qint64 before = dropped_ + size() + skipped;
        // The text after a gap begins inside a line; the area begins with a whole one.
        const qsizetype newline = text.indexOf(QLatin1Char('\n'));
        if (newline >= 0) {
            before += newline + 1;
            text = text.sliced(newline + 1);
        }
        clear();
        dropped_ = before;
    }
    if (!hasRest()) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'));
        if (newline < 0) {
            first_ += text;
            longest_ = std::max(longest_, first_.size());
            change.removedLines += trim();
            return change;
        }
        first_ += text.first(newline);
        longest_ = std::max(longest_, first_.size());
        starts_.push_back(rest_.size());
        text = text.sliced(newline + 1);
    }
    appendToRest(text);
    change.removedLines += trim();
    return change;
}

void OutputText::appendToRest(QStringView text) {
    const qsizetype offset = rest_.size();
    rest_ += text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'), from);
        if (newline < 0) {
            break;
        }
        longest_ = std::max(longest_, offset + newline - starts_.back());
        starts_.push_back(offset + newline + 1);
        from = newline + 1;
    }
    longest_ = std::max(longest_, rest_.size() - starts_.back());
}

qint64 OutputText::trim() {
    if (size() <= limit_) {
        return 0;
    }
    const qsizetype target = limit_ - limit_ / 4;
    qint64 removed = 0;
    while (size() > target && hasRest()) {
        dropFirstLine();
        ++removed;
    }
    if (first_.size() > target) {
        // One line longer than the whole area: its front goes.
        const qsizetype cut = first_.size() - target;
        first_.remove(0, cut);
        dropped_ += cut;
    }
    longestKnown_ = false;
    compact();
    return removed;
}

void OutputText::dropFirstLine() {
    dropped_ += first_.size() + 1;
    first_ = line(1).toString();
    if (starts_.size() > 1) {
        restBegin_ = starts_[1];
        starts_.pop_front();
    } else {
        rest_.clear();
        restBegin_ = 0;
        starts_.clear();
    }
}

void OutputText::compact() {
    // The dead front of rest_ is removed once it is the larger part: amortized linear.
    if (restBegin_ == 0 || restBegin_ < rest_.size() / 2) {
        return;
    }
    rest_.remove(0, restBegin_);
    for (qsizetype& start : starts_) {
        start -= restBegin_;
    }
    restBegin_ = 0;
}

} // namespace console
