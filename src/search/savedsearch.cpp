#include "search/savedsearch.h"

#include "platform/textdecoding.h"

#include <QFile>
#include <QSaveFile>

namespace {

const char Bom[] = "\xEF\xBB\xBF";

// Splits on CR LF; a line that does not begin with "/" belongs to the path before it.
template <typename Text, typename View> QList<Text> splitPaths(const Text& text, View lineEnd) {
    QList<Text> paths;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(lineEnd, start);
        if (end < 0) {
            end = text.size();
        }
        const Text line = text.sliced(start, end - start);
        if (!paths.isEmpty() && !line.startsWith('/')) {
            paths.back() += lineEnd;
            paths.back() += line;
        } else {
            paths.append(line);
        }
        start = end + 2;
    }
    return paths;
}

} // namespace

QByteArray SavedSearch::encode(const std::vector<QByteArrayView>& paths) {
    QByteArray bytes(Bom);
    for (QByteArrayView path : paths) {
        bytes.append(path);
        bytes.append("\r\n");
    }
    return bytes;
}

QStringList SavedSearch::decode(const QByteArray& bytes) {
    QStringList paths;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const QString text = platform::decodeText(bytes);
        return splitPaths(text, QStringLiteral("\r\n"));
    }
    QByteArray body = bytes.startsWith(Bom) ? bytes.sliced(3) : bytes;
    if (!bytes.startsWith(Bom)) {
        // Without a mark: UTF-8 when valid, else the single-byte code page.
        if (!body.isValidUtf8()) {
            return splitPaths(platform::decodeCp1250(body), QStringLiteral("\r\n"));
        }
    }
    for (const QByteArray& path : splitPaths(body, QByteArrayLiteral("\r\n"))) {
        paths.append(platform::fileNameFromBytes(path));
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
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        result.error = in.errorString();
        return result;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        result.error = in.errorString();
        return result;
    }
    result.paths = decode(bytes);
    result.ok = true;
    return result;
}
