#include "viewer/bytesearch.h"

#include "platform/texts.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace viewer {

namespace {

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

} // namespace

ByteSearch::Result ByteSearch::find(const ByteSource& source, const QByteArray& pattern,
                                    qint64 from, bool forward, const std::atomic<bool>* stop) {
    Result result;
    const qint64 size = source.size();
    const qint64 length = pattern.size();
    if (length == 0 || length > size) {
        return result;
    }
    const qint64 last = size - length; // the last offset a match may start at
    if (forward ? from > last : from < 0) {
        return result;
    }
    from = std::clamp<qint64>(from, 0, last);
    const std::boyer_moore_horspool_searcher searcher(pattern.cbegin(), pattern.cend());
    std::vector<char> block;
    // Each block holds the starts [start, start + BlockSize) and the pattern's tail after them.
    qint64 start = forward ? from : std::max<qint64>(0, from - BlockSize + 1);
    for (;;) {
        if (stop != nullptr && stop->load()) {
            result.stopped = true;
            return result;
        }
        const qint64 starts =
            forward ? std::min(BlockSize, last - start + 1) : std::min(BlockSize, from - start + 1);
        const qint64 count = starts + length - 1;
        block.resize(std::size_t(count));
        if (!source.read(start, block.data(), count)) {
            result.readFailed = true;
            return result;
        }
        const auto begin = block.cbegin();
        if (forward) {
            const auto found = std::search(begin, block.cend(), searcher);
            if (found != block.cend()) {
                result.offset = start + (found - begin);
                return result;
            }
            start += starts;
            if (start > last) {
                return result;
            }
        } else {
            // The last match in the block: search on from each match found.
            auto at = block.cbegin();
            qint64 lastFound = -1;
            for (;;) {
                const auto found = std::search(at, block.cend(), searcher);
                if (found == block.cend()) {
                    break;
                }
                lastFound = found - begin;
                at = found + 1;
            }
            if (lastFound >= 0) {
                result.offset = start + lastFound;
                return result;
            }
            if (start == 0) {
                return result;
            }
            from = start - 1;
            start = std::max<qint64>(0, from - BlockSize + 1);
        }
    }
}

std::optional<QByteArray> ByteSearch::parsePattern(const QString& typed, QString* error) {
    const QString text = typed.trimmed();
    const auto refuse = [error]() -> std::optional<QByteArray> {
        if (error != nullptr) {
            *error = platform::Texts::current().text(
                "Type bytes in hexadecimal (4D 5A 90) or a text in double quotes (\"MZ\").");
        }
        return std::nullopt;
    };
    if (text.size() >= 3 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        return text.mid(1, text.size() - 2).toUtf8();
    }
    QByteArray bytes;
    for (QString token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            token = token.mid(2);
        }
        if (token.isEmpty() || token.size() % 2 != 0) {
            return refuse();
        }
        for (qsizetype i = 0; i < token.size(); i += 2) {
            const int high = hexValue(token[i]);
            const int low = hexValue(token[i + 1]);
            if (high < 0 || low < 0) {
                return refuse();
            }
            bytes.append(char(high * 16 + low));
        }
    }
    if (bytes.isEmpty()) {
        return refuse();
    }
    return bytes;
}

} // namespace viewer
