#include "search/textmatcher.h"

#include "platform/textdecoding.h"
#include "platform/texts.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace {

// Files decoded whole (UTF-16, Windows-1250) are searched up to this size, as the viewer
// loads them.
constexpr qint64 DecodedLimit = qint64(512) << 20;

bool isUtf8(const unsigned char* s, qsizetype n) {
    qsizetype i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time: source text is mostly ASCII.
        while (i + 8 <= n) {
            std::uint64_t word = 0;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            i += 8;
        }
        if (i >= n) {
            break;
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            min = 0x80;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            min = 0x800;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            min = 0x10000;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= n) {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += more + 1;
    }
    return true;
}

qsizetype countNewlines(const char* s, qsizetype n) {
    return qsizetype(std::count(s, s + n, '\n'));
}

// Reads up to size bytes (fewer only at the end of the file); -1 on an error.
qsizetype readFull(int fd, char* into, qsizetype size) {
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, into + got, std::size_t(size - got));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    return got;
}

QByteArray escapedLiteral(const QString& text) {
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 && !((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                          (u >= '0' && u <= '9') || u == '_' || u == ' ')) {
            if (u < 0x20 || u == 0x7F) {
                out += "\\x{" + QByteArray::number(int(u), 16) + '}';
            } else {
                out += '\\';
                out += char(u);
            }
        } else {
            out += QString(c).toUtf8();
        }
    }
    return out;
}

// The longest run of plain characters that every match of a regular expression holds:
// outside groups and classes, none made optional by a quantifier, in a pattern without an
// alternative at its top. Found first, it spares running the expression on the lines that
// cannot match (grep does the same). Empty where there is none long enough, or where the
// pattern sets options inside itself, quotes with \Q, or anchors to the subject's ends.
QString requiredLiteral(const QString& pattern) {
    static const QRegularExpression unsafe(QStringLiteral(R"(\(\?[a-zA-Z^\-]|\(\*|\\[QAGzZ])"));
    static const QRegularExpression counted(QStringLiteral(R"(\{\d+(,\d*)?\})"));
    if (unsafe.match(pattern).hasMatch()) {
        return QString();
    }
    QString best;
    QString run;
    const auto endRun = [&] {
        if (run.size() > best.size()) {
            best = run;
        }
        run.clear();
    };
    const auto dropLast = [&] {
        if (run.size() >= 2 && run.back().isLowSurrogate()) {
            run.chop(1);
        }
        run.chop(1);
    };
    const qsizetype n = pattern.size();
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        switch (c.unicode()) {
        case '\\': {
            if (i + 1 >= n) {
                return QString();
            }
            const QChar e = pattern[++i];
            if (!(e.unicode() < 0x80 && e.isLetterOrNumber())) {
                if (depth == 0) {
                    run += e;
                }
                break;
            }
            // A class, an anchor, a reference or a character by its number: none of it is
            // plain text, nor are its arguments.
            endRun();
            if (e == QLatin1Char('g') && i + 1 < n &&
                (pattern[i + 1] == QLatin1Char('-') || pattern[i + 1] == QLatin1Char('+'))) {
                ++i;
            }
            if (i + 1 < n) {
                const QChar open = pattern[i + 1];
                const QChar close = open == QLatin1Char('{')    ? QLatin1Char('}')
                                    : open == QLatin1Char('<')  ? QLatin1Char('>')
                                    : open == QLatin1Char('\'') ? QLatin1Char('\'')
                                                                : QChar();
                if (!close.isNull()) {
                    const qsizetype end = pattern.indexOf(close, i + 2);
                    if (end < 0) {
                        return QString();
                    }
                    i = end;
                }
            }
            while (i + 1 < n && pattern[i + 1].unicode() < 0x80 &&
                   pattern[i + 1].isLetterOrNumber()) {
                ++i;
            }
            break;
        }
        case '[': {
            endRun();
            qsizetype j = i + 1;
            if (j < n && pattern[j] == QLatin1Char('^')) {
                ++j;
            }
            if (j < n && pattern[j] == QLatin1Char(']')) {
                ++j;
            }
            for (; j < n && pattern[j] != QLatin1Char(']'); ++j) {
                if (pattern[j] == QLatin1Char('\\')) {
                    ++j;
                } else if (pattern[j] == QLatin1Char('[') && j + 1 < n &&
                           pattern[j + 1] == QLatin1Char(':')) {
                    const qsizetype end = pattern.indexOf(QLatin1String(":]"), j + 2);
                    if (end < 0) {
                        return QString();
                    }
                    j = end + 1;
                }
            }
            if (j >= n) {
                return QString();
            }
            i = j;
            break;
        }
        case '(':
            endRun();
            ++depth;
            break;
        case ')':
            endRun();
            --depth;
            break;
        case '|':
            if (depth == 0) {
                return QString();
            }
            break;
        case '*':
        case '?':
            dropLast();
            endRun();
            break;
        case '+':
            endRun();
            break;
        case '{': {
            const QRegularExpressionMatch m =
                counted.match(pattern, i, QRegularExpression::NormalMatch,
                              QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                dropLast();
                i = m.capturedEnd() - 1;
            }
            endRun();
            break;
        }
        case '.':
        case '^':
        case '$':
            endRun();
            break;
        default:
            if (depth == 0) {
                run += c;
            } else {
                endRun();
            }
        }
    }
    endRun();
    return best.toUtf8().size() >= 3 ? best : QString();
}

QString decodeBytes(const char* bytes, qsizetype size) {
    const QByteArray part = QByteArray::fromRawData(bytes, size);
    return isUtf8(reinterpret_cast<const unsigned char*>(bytes), size)
               ? QString::fromUtf8(part)
               : platform::decodeCp1250(QByteArray(bytes, size));
}

} // namespace

struct TextMatcher::Code {
    pcre2_code* code = nullptr;
    // A text every match holds, looked for first (regular expressions only).
    pcre2_code* literal = nullptr;
    bool jit = false;
    ~Code() {
        pcre2_code_free(code);
        pcre2_code_free(literal);
    }
};

struct TextMatcher::Scratch::Data {
    pcre2_match_data* match = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    QByteArray buffer;
    ~Data() {
        pcre2_match_data_free(match);
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
    }
};

TextMatcher::Scratch::Scratch(const TextMatcher& matcher) : data_(std::make_unique<Data>()) {
    if (matcher.code_) {
        data_->match = pcre2_match_data_create_from_pattern(matcher.code_->code, nullptr);
        data_->context = pcre2_match_context_create(nullptr);
        if (matcher.code_->jit) {
            data_->stack = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
            pcre2_jit_stack_assign(data_->context, nullptr, data_->stack);
        }
    }
}

TextMatcher::Scratch::~Scratch() = default;

TextMatcher::TextMatcher(const TextQuery& query) : query_(query) {
    if (query.text.isEmpty()) {
        return;
    }
    QByteArray pattern = query.regex ? query.text.toUtf8() : escapedLiteral(query.text);
    if (query.wholeWords) {
        pattern = "(?<!\\w)(?:" + pattern + ")(?!\\w)";
    }
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE;
    if (!query.caseSensitive) {
        options |= PCRE2_CASELESS;
    }
    if (query.regex || query.wholeWords) {
        options |= PCRE2_UCP;
    }
    pcre2_compile_context* compile = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(compile, PCRE2_NEWLINE_LF);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    auto code = std::make_unique<Code>();
    code->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()),
                      options, &errorCode, &errorOffset, compile);
    if (code->code != nullptr && query.regex) {
        const QByteArray literal = escapedLiteral(requiredLiteral(query.text));
        if (!literal.isEmpty()) {
            code->literal = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(literal.constData()),
                                          PCRE2_SIZE(literal.size()), options, &errorCode,
                                          &errorOffset, compile);
        }
        if (code->literal != nullptr) {
            pcre2_jit_compile(code->literal, PCRE2_JIT_COMPLETE);
        }
    }
    pcre2_compile_context_free(compile);
    if (code->code == nullptr) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(errorCode, buffer, sizeof buffer);
        error_ = platform::Texts::current()
                     .text("Error in regular expression at offset %1: %2")
                     .arg(qulonglong(errorOffset))
                     .arg(QString::fromUtf8(reinterpret_cast<const char*>(buffer)));
        return;
    }
    code->jit = pcre2_jit_compile(code->code, PCRE2_JIT_COMPLETE) == 0;
    code_ = std::move(code);
    if (query.regex) {
        decodedPass_ = true;
    } else {
        // A plain text of ASCII letters matches the same bytes in any of these encodings.
        for (const QChar c : query.text) {
            if (c.unicode() >= 0x80) {
                decodedPass_ = true;
                break;
            }
        }
    }
}

TextMatcher::~TextMatcher() = default;

bool TextMatcher::firstInLines(const char* subject, qsizetype from, qsizetype end, Scratch& scratch,
                               qsizetype& start, qsizetype& stop) const {
    Scratch::Data& d = *scratch.data_;
    const auto match = [&](const char* base, qsizetype length, qsizetype at) {
        return code_->jit
                   ? pcre2_jit_match(code_->code, reinterpret_cast<PCRE2_SPTR>(base),
                                     PCRE2_SIZE(length), PCRE2_SIZE(at), 0, d.match, d.context)
                   : pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(base),
                                 PCRE2_SIZE(length), PCRE2_SIZE(at), 0, d.match, d.context);
    };
    if (code_->literal != nullptr) {
        // Only the lines that hold the required text, each as far as its end.
        for (qsizetype at = from; at < end;) {
            if (pcre2_match(code_->literal, reinterpret_cast<PCRE2_SPTR>(subject), PCRE2_SIZE(end),
                            PCRE2_SIZE(at), 0, d.match, d.context) < 0) {
                return false;
            }
            qsizetype lineStart = qsizetype(pcre2_get_ovector_pointer(d.match)[0]);
            while (lineStart > at && subject[lineStart - 1] != '\n') {
                --lineStart;
            }
            const void* nl = std::memchr(subject + lineStart, '\n', std::size_t(end - lineStart));
            const qsizetype lineEnd = nl ? static_cast<const char*>(nl) - subject : end;
            if (match(subject, lineEnd, lineStart) >= 0) {
                const PCRE2_SIZE* v = pcre2_get_ovector_pointer(d.match);
                start = qsizetype(v[0]);
                stop = qsizetype(v[1]);
                return true;
            }
            at = lineEnd + 1;
        }
        return false;
    }
    qsizetype at = from;
    while (at <= end) {
        int rc = match(subject, end, at);
        if (rc == PCRE2_ERROR_NOMATCH) {
            return false;
        }
        qsizetype s = 0;
        qsizetype e = 0;
        if (rc >= 0) {
            const PCRE2_SIZE* v = pcre2_get_ovector_pointer(d.match);
            s = qsizetype(v[0]);
            e = qsizetype(v[1]);
            if (std::memchr(subject + s, '\n', std::size_t(e - s)) == nullptr) {
                start = s;
                stop = e;
                return true;
            }
        } else {
            // Too costly over the whole block: line by line from here.
            s = at;
        }
        // The match runs over a line end: look for one within its first line only.
        qsizetype lineStart = s;
        while (lineStart > from && subject[lineStart - 1] != '\n') {
            --lineStart;
        }
        const void* nl = std::memchr(subject + s, '\n', std::size_t(end - s));
        const qsizetype lineEnd = nl ? static_cast<const char*>(nl) - subject : end;
        rc = match(subject + lineStart, lineEnd - lineStart, s - lineStart);
        if (rc >= 0) {
            const PCRE2_SIZE* v = pcre2_get_ovector_pointer(d.match);
            start = lineStart + qsizetype(v[0]);
            stop = lineStart + qsizetype(v[1]);
            return true;
        }
        at = lineEnd + 1;
    }
    return false;
}

TextMatch TextMatcher::describe(const char* bytes, qsizetype size, qsizetype start, qsizetype end,
                                qint64 lineNumber, qint64 fileOffset) {
    qsizetype lineStart = start;
    while (lineStart > 0 && bytes[lineStart - 1] != '\n') {
        --lineStart;
    }
    const void* nl = std::memchr(bytes + start, '\n', std::size_t(size - start));
    qsizetype lineEnd = nl ? static_cast<const char*>(nl) - bytes : size;
    if (lineEnd > lineStart && bytes[lineEnd - 1] == '\r') {
        --lineEnd;
    }
    end = std::min(end, lineEnd);
    TextMatch m;
    m.line = lineNumber;
    m.offset = fileOffset;
    const QString before = decodeBytes(bytes + lineStart, start - lineStart);
    const QString matched = decodeBytes(bytes + start, std::max<qsizetype>(0, end - start));
    const QString after = decodeBytes(bytes + std::max(start, end), lineEnd - std::max(start, end));
    m.column = int(before.size());
    m.length = int(matched.size());
    const QString head =
        before.size() > ContextBefore ? QStringLiteral("…") + before.right(ContextBefore) : before;
    const QString tail =
        after.size() > ContextAfter ? after.left(ContextAfter) + QStringLiteral("…") : after;
    m.text = head + matched + tail;
    return m;
}

std::optional<TextMatch> TextMatcher::findIn(const QByteArray& bytes, Scratch& scratch) const {
    if (!code_ || bytes.isEmpty()) {
        return std::nullopt;
    }
    qsizetype from = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        from = 3;
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = decoder.decode(bytes.mid(2));
        return matchDecoded(text, 2, 2, scratch);
    }
    if (!query_.binaryFiles &&
        std::memchr(bytes.constData(), 0, std::size_t(std::min(bytes.size(), BlockSize)))) {
        return std::nullopt;
    }
    qsizetype s = 0;
    qsizetype e = 0;
    if (firstInLines(bytes.constData(), from, bytes.size(), scratch, s, e)) {
        const qint64 line = countNewlines(bytes.constData() + from, s - from) + 1;
        return describe(bytes.constData(), bytes.size(), s, e, line, s);
    }
    if (decodedPass_ && !isUtf8(reinterpret_cast<const unsigned char*>(bytes.constData()) + from,
                                bytes.size() - from)) {
        return matchDecoded(platform::decodeCp1250(bytes.mid(from)), from, 1, scratch);
    }
    return std::nullopt;
}

std::optional<TextMatch> TextMatcher::matchDecoded(const QString& text, qint64 bomBytes,
                                                   int unitBytes, Scratch& scratch) const {
    const QByteArray utf8 = text.toUtf8();
    qsizetype s = 0;
    qsizetype e = 0;
    if (utf8.isEmpty() || !firstInLines(utf8.constData(), 0, utf8.size(), scratch, s, e)) {
        return std::nullopt;
    }
    const qint64 line = countNewlines(utf8.constData(), s) + 1;
    const qsizetype index = QString::fromUtf8(utf8.constData(), s).size();
    return describe(utf8.constData(), utf8.size(), s, e, line,
                    bomBytes + qint64(unitBytes) * index);
}

std::optional<TextMatch> TextMatcher::find(int fd, Scratch& scratch, const std::atomic<bool>* stop,
                                           qint64 size) const {
    if (!code_) {
        return std::nullopt;
    }
    QByteArray& buffer = scratch.data_->buffer;
    if (buffer.size() < 2 * BlockSize) {
        buffer.resize(2 * BlockSize);
    }
    const bool small = size >= 0 && size < BlockSize;
    qsizetype length = readFull(fd, buffer.data(), small ? qsizetype(size) : BlockSize);
    if (length <= 0) {
        return std::nullopt;
    }
    bool atEnd = small || length < BlockSize;
    const char* head = buffer.constData();
    const bool utf16 = length >= 2 && ((head[0] == '\xFF' && head[1] == '\xFE') ||
                                       (head[0] == '\xFE' && head[1] == '\xFF'));
    if (utf16) {
        QByteArray whole(buffer.constData(), length);
        while (!atEnd) {
            if (whole.size() > DecodedLimit || (stop && stop->load(std::memory_order_relaxed))) {
                return std::nullopt;
            }
            const qsizetype before = whole.size();
            whole.resize(before + BlockSize);
            const qsizetype n = readFull(fd, whole.data() + before, BlockSize);
            if (n < 0) {
                return std::nullopt;
            }
            whole.resize(before + n);
            atEnd = n < BlockSize;
        }
        return findIn(whole, scratch);
    }
    const qsizetype bom = length >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    // Bytes before the buffer's start that have been searched; their lines are counted only
    // when a match is found after them.
    qint64 consumed = 0;
    qsizetype from = bom;
    // Whether the file is UTF-8 as far as read (blocks end after a line feed, which never
    // splits a character); only the Windows-1250 pass asks.
    bool utf8 = true;
    for (;;) {
        if (!query_.binaryFiles && std::memchr(buffer.constData(), 0, std::size_t(length))) {
            // Binary from here on (grep's rule): what follows does not match.
            return std::nullopt;
        }
        // Whole lines only, unless the file ends here.
        qsizetype upTo = length;
        if (!atEnd) {
            const void* last = ::memrchr(buffer.constData(), '\n', std::size_t(length));
            upTo = last ? static_cast<const char*>(last) - buffer.constData() + 1 : 0;
        }
        if (upTo > from) {
            qsizetype s = 0;
            qsizetype e = 0;
            if (firstInLines(buffer.constData(), from, upTo, scratch, s, e)) {
                qint64 line = countNewlines(buffer.constData() + from, s - from) + 1;
                if (consumed > 0) {
                    QByteArray earlier(BlockSize, '\0');
                    for (qint64 at = 0; at < consumed;) {
                        const qsizetype n = qsizetype(std::min<qint64>(consumed - at, BlockSize));
                        if (::pread(fd, earlier.data(), std::size_t(n), at) != n) {
                            break;
                        }
                        line += countNewlines(earlier.constData(), n);
                        at += n;
                    }
                }
                return describe(buffer.constData(), upTo, s, e, line, consumed + s);
            }
            if (decodedPass_ && utf8) {
                utf8 = isUtf8(reinterpret_cast<const unsigned char*>(buffer.constData()) + from,
                              upTo - from);
            }
        }
        if (atEnd) {
            break;
        }
        if (stop && stop->load(std::memory_order_relaxed)) {
            return std::nullopt;
        }
        // Keep the unfinished line, read on after it.
        std::memmove(buffer.data(), buffer.constData() + upTo, std::size_t(length - upTo));
        consumed += upTo;
        length -= upTo;
        from = 0;
        if (buffer.size() < length + BlockSize) {
            buffer.resize(std::max(buffer.size() * 2, length + BlockSize));
        }
        const qsizetype n = readFull(fd, buffer.data() + length, BlockSize);
        if (n < 0) {
            return std::nullopt;
        }
        length += n;
        atEnd = n < BlockSize;
    }
    if (!decodedPass_ || utf8) {
        return std::nullopt;
    }
    // Not found as UTF-8 bytes, and the file is not UTF-8: as the viewer would decode it,
    // once more.
    const qint64 total = consumed + length;
    if (total > DecodedLimit) {
        return std::nullopt;
    }
    QByteArray whole(qsizetype(total), '\0');
    if (::pread(fd, whole.data(), std::size_t(total), 0) != total) {
        return std::nullopt;
    }
    return matchDecoded(platform::decodeCp1250(whole.mid(bom)), bom, 1, scratch);
}
