#include "search/savedsearch.h"

#include "platform/ownfile.h"
#include "platform/systemerror.h"
#include "platform/textdecoding.h"

#include <QSaveFile>

namespace {

const char Bom[] = "\xEF\xBB\xBF";
// A line that begins with this holds a path whose line breaks, and "%" signs, are escaped as
// %XX of their bytes. Every plain line begins with "/".
constexpr char EscapedMark = '%';

// The length of the line break that begins at i: CR, LF, VT, FF, and NEL, LS and PS in UTF-8,
// which editors and other readers take for line ends too; 0 when there is none.
qsizetype lineBreakAt(QByteArrayView path, qsizetype i) {
    const char c = path[i];
    if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        return 1;
    }
    const QByteArrayView rest = path.sliced(i);
    if (rest.startsWith("\xC2\x85")) {
        return 2;
    }
    if (rest.startsWith("\xE2\x80\xA8") || rest.startsWith("\xE2\x80\xA9")) {
        return 3;
    }
    return 0;
}

bool needsEscaping(QByteArrayView path) {
    if (!path.startsWith('/')) {
        return true; // it would read back as the rest of the path before it
    }
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (lineBreakAt(path, i) > 0) {
            return true;
        }
    }
    return false;
}

void appendEscaped(QByteArray& out, QByteArrayView path) {
    static const char hex[] = "0123456789ABCDEF";
    auto escapeByte = [&out](char c) {
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
    };
    out += EscapedMark;
    for (qsizetype i = 0; i < path.size();) {
        if (path[i] == '%') {
            escapeByte(path[i++]);
            continue;
        }
        const qsizetype length = lineBreakAt(path, i);
        if (length == 0) {
            out += path[i++];
            continue;
        }
        for (const qsizetype end = i + length; i < end; ++i) {
            escapeByte(path[i]);
        }
    }
}

// Splits on CR LF. A line that begins with neither "/" nor the escaped mark belongs to the
// path before it: files written before names were escaped kept a name's CR LF as it was.
template <typename Text, typename View> QList<Text> splitPaths(const Text& text, View lineEnd) {
    QList<Text> paths;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(lineEnd, start);
        if (end < 0) {
            end = text.size();
        }
        const Text line = text.sliced(start, end - start);
        if (!paths.isEmpty() && !line.startsWith('/') && !line.startsWith(EscapedMark)) {
            paths.back() += lineEnd;
            paths.back() += line;
        } else {
            paths.append(line);
        }
        start = end + 2;
    }
    return paths;
}

QByteArray unescaped(const QByteArray& line) {
    return line.startsWith(EscapedMark) ? QByteArray::fromPercentEncoding(line.sliced(1)) : line;
}

} // namespace

QByteArray SavedSearch::encode(const std::vector<QByteArrayView>& paths) {
    QByteArray bytes(Bom);
    for (QByteArrayView path : paths) {
        if (needsEscaping(path)) {
            appendEscaped(bytes, path);
        } else {
            bytes.append(path);
        }
        bytes.append("\r\n");
    }
    return bytes;
}

QStringList SavedSearch::decode(const QByteArray& bytes) {
    QStringList paths;
    QByteArray body = bytes.startsWith(Bom) ? bytes.sliced(3) : bytes;
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (utf16 || (!bytes.startsWith(Bom) && !body.isValidUtf8())) {
        // UTF-16 by its mark; without a mark, what is not UTF-8 is the single-byte code page.
        const QString text = utf16 ? platform::decodeText(bytes) : platform::decodeCp1250(body);
        for (const QString& line : splitPaths(text, QStringLiteral("\r\n"))) {
            paths.append(line.startsWith(QLatin1Char(EscapedMark))
                             ? platform::fileNameFromBytes(unescaped(line.toUtf8()))
                             : line);
        }
        return paths;
    }
    for (const QByteArray& line : splitPaths(body, QByteArrayLiteral("\r\n"))) {
        paths.append(platform::fileNameFromBytes(unescaped(line)));
    }
    return paths;
}

std::optional<QString> SavedSearch::write(const QString& file,
                                          const std::vector<QByteArrayView>& paths) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        return out.errorString();
    }
    const QByteArray bytes = encode(paths);
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        return out.errorString();
    }
    return std::nullopt;
}

SavedSearch::ReadResult SavedSearch::read(const QString& file) {
    ReadResult result;
    // Opened without blocking and only when it is a regular file: a pipe or a device given as
    // a saved search neither hangs the window nor fills memory.
    const platform::OwnFile::Result read = platform::OwnFile::read(file, MaxFileSize);
    if (!read.ok()) {
        result.error = platform::systemErrorText(read.error);
        return result;
    }
    result.paths = decode(read.bytes);
    result.ok = true;
    return result;
}

QString SavedSearch::withExtension(const QString& chosen) {
    if (chosen.endsWith(QStringLiteral(".mnts"), Qt::CaseInsensitive)) {
        return chosen;
    }
    return chosen + QStringLiteral(".mnts");
}
