#include "platform/fileclipboard.h"

#include "platform/texts.h"

#include <QMimeData>
#include <cctype>
#include <climits>
#include <unistd.h>

namespace platform {

namespace {

// "file://host/..." with a host other than this machine: a file somewhere else.
bool hasRemoteHost(const QByteArray& uri) {
    if (!uri.toLower().startsWith("file://")) {
        return false;
    }
    const QByteArray rest = uri.mid(7);
    const qsizetype slash = rest.indexOf('/');
    return !FileClipboard::isThisMachine(slash < 0 ? rest : rest.left(slash));
}

} // namespace

const QString FileClipboard::uriListFormat = QStringLiteral("text/uri-list");
const QString FileClipboard::gnomeFormat = QStringLiteral("x-special/gnome-copied-files");
const QString FileClipboard::kdeCutFormat = QStringLiteral("application/x-kde-cutselection");

bool FileClipboard::isThisMachine(QByteArrayView host) {
    if (host.isEmpty() || host.compare(QByteArrayView("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return false;
    }
    return host.compare(QByteArrayView(name), Qt::CaseInsensitive) == 0;
}

QByteArray FileClipboard::uriOfPath(const Path& path) {
    return QByteArrayLiteral("file://") + path.bytes().toPercentEncoding("/");
}

bool FileClipboard::looksLikeUri(QByteArrayView text) {
    // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    if (text.isEmpty() || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    for (qsizetype i = 1; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ':') {
            return true;
        }
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return false;
}

Path FileClipboard::pathOfUri(QByteArrayView uri) {
    constexpr QByteArrayView scheme("file:");
    if (uri.size() < scheme.size() ||
        uri.first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0) {
        return {};
    }
    QByteArrayView rest = uri.sliced(scheme.size());
    if (rest.startsWith("//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf('/');
        if (slash < 0) {
            return {};
        }
        if (!isThisMachine(rest.first(slash))) {
            return {};
        }
        rest = rest.sliced(slash);
    }
    if (!rest.startsWith('/')) {
        return {};
    }
    // A query or fragment has no place in a file URI; "?" and "#" in names arrive encoded.
    const qsizetype end = [&] {
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i] == '?' || rest[i] == '#') {
                return i;
            }
        }
        return rest.size();
    }();
    const QByteArray decoded = QByteArray::fromPercentEncoding(rest.first(end).toByteArray());
    if (decoded.contains('\0')) {
        return {};
    }
    return Path::fromBytes(decoded);
}

QByteArray FileClipboard::uriList(const std::vector<Path>& paths) {
    QByteArray body;
    for (const Path& path : paths) {
        body += uriOfPath(path) + "\r\n";
    }
    return body;
}

QList<QByteArray> FileClipboard::uriLines(const QByteArray& body) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < body.size()) {
        qsizetype end = body.indexOf('\n', start);
        if (end < 0) {
            end = body.size();
        }
        QByteArray line = body.mid(start, end - start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        line = line.trimmed();
        if (!line.isEmpty() && !line.startsWith('#')) {
            lines.append(line);
        }
        start = end + 1;
    }
    return lines;
}

std::unique_ptr<QMimeData> FileClipboard::mimeData(const std::vector<Path>& paths, Action action) {
    auto data = std::make_unique<QMimeData>();
    const QByteArray list = uriList(paths);
    data->setData(uriListFormat, list);
    QByteArray gnome = action == Action::Cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    for (const Path& path : paths) {
        gnome += '\n' + uriOfPath(path);
    }
    data->setData(gnomeFormat, gnome);
    data->setData(kdeCutFormat,
                  action == Action::Cut ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
    // Text editors and terminals take the paths themselves.
    QStringList texts;
    for (const Path& path : paths) {
        texts << path.displayText();
    }
    data->setText(texts.join(QLatin1Char('\n')));
    return data;
}

FileClipboard::Contents FileClipboard::read(const QMimeData& data) {
    Contents contents;
    QList<QByteArray> lines;
    const bool gnome = data.hasFormat(gnomeFormat);
    const QString format = gnome ? gnomeFormat : uriListFormat;
    if (!gnome && !data.hasFormat(uriListFormat)) {
        return contents;
    }
    const QByteArray body = data.data(format);
    if (body.size() > maxListBytes) {
        contents.error =
            Texts::current().text("The list of files is too large (%1 bytes).").arg(body.size());
        return contents;
    }
    lines = uriLines(body);
    if (gnome) {
        if (!lines.isEmpty() && (lines.front() == "cut" || lines.front() == "copy")) {
            contents.action = lines.front() == "cut" ? Action::Cut : Action::Copy;
            lines.removeFirst();
        }
    } else if (data.hasFormat(kdeCutFormat) && data.data(kdeCutFormat).startsWith('1')) {
        contents.action = Action::Cut;
    }
    for (const QByteArray& line : lines) {
        if (!looksLikeUri(line)) {
            ++contents.malformedLines;
            continue;
        }
        const Path path = pathOfUri(line);
        if (!path.isEmpty()) {
            contents.paths.push_back(path);
        } else if (line.toLower().startsWith("file:") && !hasRemoteHost(line)) {
            ++contents.malformedLines;
        } else {
            contents.foreignUris << QString::fromUtf8(line);
        }
    }
    return contents;
}

} // namespace platform
