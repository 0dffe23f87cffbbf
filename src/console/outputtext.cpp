#include "console/outputtext.h"

#include <algorithm>

namespace console {

OutputText::OutputText(qsizetype limit) : limit_(std::max<qsizetype>(limit, 16)) {
    clear();
}

void OutputText::clear() {
    blocks_.clear();
    blocks_.push_back(Block{QString(), {0}, 0, 0});
    lineCount_ = 1;
    firstLineNumber_ = 0;
    size_ = 0;
    dropped_ = 0;
    longest_ = 0;
    longestKnown_ = true;
}

QStringView OutputText::lineIn(const Block& block, qsizetype line) const {
    const qsizetype begin = block.starts[std::size_t(line)];
    const bool last = std::size_t(line) + 1 == block.starts.size();
    const qsizetype end =
        last ? (&block == &blocks_.back() ? block.text.size() : block.text.size() - 1)
             : block.starts[std::size_t(line) + 1] - 1;
    return QStringView(block.text).mid(begin, end - begin);
}

const OutputText::Block* OutputText::blockOf(qint64 index, qsizetype* lineInBlock) const {
    const qint64 number = firstLineNumber_ + index;
    // The last block whose first line is at or before the wanted one.
    auto found = std::upper_bound(
        blocks_.begin(), blocks_.end(), number,
        [](qint64 wanted, const Block& block) { return wanted < block.firstLine; });
    const Block& block = *std::prev(found);
    *lineInBlock = qsizetype(number - block.firstLine);
    return &block;
}

QStringView OutputText::line(qint64 index) const {
    if (index < 0 || index >= lineCount_) {
        return {};
    }
    qsizetype inBlock = 0;
    const Block* block = blockOf(index, &inBlock);
    return lineIn(*block, inBlock);
}

QString OutputText::text() const {
    QString all;
    all.reserve(size_);
    for (const Block& block : blocks_) {
        all += block.text;
    }
    return all;
}

qsizetype OutputText::longestLine() const {
    if (!longestKnown_) {
        longest_ = 0;
        for (const Block& block : blocks_) {
            longest_ = std::max(longest_, block.longest);
        }
        longestKnown_ = true;
    }
    return longest_;
}

void OutputText::setFirstLine(const QString& line) {
    Block& block = blocks_.front();
    const QStringView old = lineIn(block, 0);
    const qsizetype delta = line.size() - old.size();
    block.text.replace(block.starts[0], old.size(), line);
    for (std::size_t i = 1; i < block.starts.size(); ++i) {
        block.starts[i] += qint32(delta);
    }
    size_ += delta;
    block.longest = std::max(block.longest, line.size());
    longestKnown_ = false;
}

void OutputText::appendToBlocks(QStringView text) {
    while (!text.isEmpty()) {
        Block& block = blocks_.back();
        // Fill the block up to its size, then on to the end of the line that crosses it.
        const qsizetype room = std::max<qsizetype>(1, BlockSize - block.text.size());
        const qsizetype crossing = text.indexOf(QLatin1Char('\n'), room - 1);
        const QStringView segment = crossing < 0 ? text : text.first(crossing + 1);
        const qsizetype offset = block.text.size();
        block.text += segment;
        size_ += segment.size();
        // Line ends found by the library's vectorised search: most of the text is passed over
        // many characters at a time.
        qsizetype lineStart = block.starts.back();
        for (qsizetype i = segment.indexOf(QLatin1Char('\n')); i >= 0;
             i = segment.indexOf(QLatin1Char('\n'), i + 1)) {
            block.longest = std::max(block.longest, offset + i - lineStart);
            ++lineCount_;
            lineStart = offset + i + 1;
            if (i + 1 < segment.size() || crossing < 0) {
                block.starts.push_back(qint32(lineStart));
            }
        }
        block.longest = std::max(block.longest, block.text.size() - lineStart);
        longest_ = std::max(longest_, block.longest);
        text = text.sliced(segment.size());
        if (crossing >= 0) {
            // The block is full and ends with a line end: the open line begins a new one.
            Block next{QString(), {0}, block.firstLine + qint64(block.starts.size()), 0};
            next.text.reserve(BlockSize + BlockSize / 4);
            blocks_.push_back(std::move(next));
        }
    }
}

OutputText::Change OutputText::append(QStringView text, qint64 skipped) {
    Change change;
    if (skipped > 0) {
        change.removedLines = lineCount_ - 1;
        change.cleared = true;
        qint64 before = dropped_ + size_ + skipped;
        // The text after a gap begins inside a line; the area begins with a whole one.
        const qsizetype newline = text.indexOf(QLatin1Char('\n'));
        if (newline >= 0) {
            before += newline + 1;
            text = text.sliced(newline + 1);
        }
        clear();
        dropped_ = before;
    }
    appendToBlocks(text);
    change.removedLines += trim();
    return change;
}

qint64 OutputText::trim() {
    if (size_ <= limit_) {
        return 0;
    }
    const qsizetype target = limit_ - limit_ / 4;
    qint64 removed = 0;
    while (size_ > target && blocks_.size() > 1) {
        const Block& front = blocks_.front();
        const qint64 lines = blocks_[1].firstLine - firstLineNumber_;
        size_ -= front.text.size();
        dropped_ += front.text.size();
        removed += lines;
        lineCount_ -= lines;
        firstLineNumber_ = blocks_[1].firstLine;
        blocks_.pop_front();
    }
    Block& only = blocks_.front();
    if (size_ > target && only.starts.size() > 1) {
        // One block left with several lines: its first lines go.
        std::size_t keepFrom = 0;
        qsizetype cut = 0;
        while (keepFrom + 1 < only.starts.size() && size_ - cut > target) {
            ++keepFrom;
            cut = only.starts[keepFrom];
        }
        only.text.remove(0, cut);
        only.starts.erase(only.starts.begin(), only.starts.begin() + qsizetype(keepFrom));
        for (qint32& start : only.starts) {
            start -= qint32(cut);
        }
        only.firstLine += qint64(keepFrom);
        only.longest = 0;
        for (std::size_t i = 0; i < only.starts.size(); ++i) {
            only.longest = std::max(only.longest, lineIn(only, qsizetype(i)).size());
        }
        firstLineNumber_ = only.firstLine;
        lineCount_ -= qint64(keepFrom);
        removed += qint64(keepFrom);
        size_ -= cut;
        dropped_ += cut;
    }
    if (size_ > target) {
        // One line longer than the whole area: its front goes.
        const qsizetype cut = size_ - target;
        only.text.remove(0, cut);
        only.longest = only.text.size();
        size_ -= cut;
        dropped_ += cut;
    }
    longestKnown_ = false;
    return removed;
}

} // namespace console
