#include "console/outputdecoder.h"

namespace console {

QString OutputDecoder::fromUtf8(QByteArrayView bytes) {
    // QString::fromUtf8 skips one byte order mark at the start of what it is given, and where
    // the output was cut into pieces is chance: a mark in the output is always a character.
    static constexpr char mark[] = "\xEF\xBB\xBF";
    if (bytes.startsWith(mark)) {
        return QChar(0xFEFF) + QString::fromUtf8(bytes);
    }
    return QString::fromUtf8(bytes);
}

qsizetype OutputDecoder::unfinishedTail(QByteArrayView bytes) {
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte: the lead byte is further back
        }
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

QString OutputDecoder::decode(QByteArrayView bytes) {
    QByteArray joined;
    if (!held_.isEmpty()) {
        joined = held_ + bytes.toByteArray();
        held_.clear();
        bytes = joined;
    }
    const qsizetype tail = unfinishedTail(bytes);
    if (tail > 0) {
        held_ = bytes.last(tail).toByteArray();
        bytes = bytes.first(bytes.size() - tail);
    }
    return normalizeLineEnds(fromUtf8(bytes));
}

QString OutputDecoder::finish() {
    QString text = fromUtf8(held_);
    held_.clear();
    return normalizeLineEnds(std::move(text));
}

void OutputDecoder::resume(bool afterCr) {
    held_.clear();
    afterCr_ = afterCr;
}

QString OutputDecoder::normalizeLineEnds(QString text) {
    if (text.isEmpty()) {
        return text;
    }
    if (!text.contains(QLatin1Char('\r'))) {
        if (afterCr_ && text.front() == QLatin1Char('\n')) {
            text.remove(0, 1);
        }
        afterCr_ = false;
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (c == QLatin1Char('\r')) {
            out += QLatin1Char('\n');
            afterCr_ = true;
            continue;
        }
        if (!(c == QLatin1Char('\n') && afterCr_)) {
            out += c;
        }
        afterCr_ = false;
    }
    return out;
}

} // namespace console
