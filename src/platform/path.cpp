#include "platform/path.h"

#include "platform/textdecoding.h"

#include <QHashFunctions>

namespace platform {

namespace {

bool isDotComponent(QByteArrayView part) {
    return part.size() == 1 && part[0] == '.';
}

// Whether bytes are in the kept form already: the common case, checked without copying.
bool isNormal(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    if (n <= 1) {
        return n == 0 || bytes[0] != '\0';
    }
    if (bytes[n - 1] == '/') {
        return false;
    }
    qsizetype start = 0; // start of the current component
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && bytes[i] == '\0') {
            return false;
        }
        if (i == n || bytes[i] == '/') {
            const qsizetype length = i - start;
            // An empty component is a doubled "/" (or the leading one of an absolute path).
            if ((length == 0 && i != 0) || isDotComponent(bytes.sliced(start, length))) {
                return false;
            }
            start = i + 1;
        }
    }
    return true;
}

QByteArray normalised(QByteArrayView bytes) {
    if (isNormal(bytes)) {
        return bytes.toByteArray();
    }
    if (bytes.contains('\0')) {
        return {};
    }
    const bool absolute = bytes.startsWith('/');
    QByteArray out;
    out.reserve(bytes.size());
    if (absolute) {
        out.append('/');
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '/') {
            continue;
        }
        const QByteArrayView part = bytes.sliced(start, i - start);
        start = i + 1;
        if (part.isEmpty() || isDotComponent(part)) {
            continue;
        }
        if (!out.isEmpty() && !out.endsWith('/')) {
            out.append('/');
        }
        out.append(part);
    }
    if (out.isEmpty() && !bytes.isEmpty()) {
        out = "."; // "./" and "." name the current folder
    }
    return out;
}

} // namespace

Path Path::fromBytes(QByteArrayView bytes) {
    return Path(normalised(bytes));
}

Path Path::fromString(const QString& text) {
    return fromBytes(fileNameToBytes(text));
}

QString Path::toString() const {
    return fileNameFromBytes(bytes_);
}

QString Path::withTrailingSlash() const {
    if (bytes_.isEmpty() || bytes_.endsWith('/')) {
        return toString();
    }
    return toString() + QLatin1Char('/');
}

QString Path::displayText() const {
    return QString::fromUtf8(bytes_);
}

QByteArray Path::name() const {
    if (isRoot()) {
        return {};
    }
    return bytes_.sliced(bytes_.lastIndexOf('/') + 1);
}

QString Path::fileName() const {
    return fileNameFromBytes(name());
}

Path Path::parent() const {
    const qsizetype slash = bytes_.lastIndexOf('/');
    if (slash < 0 || isRoot()) {
        return {};
    }
    return Path(slash == 0 ? QByteArray("/") : bytes_.left(slash));
}

Path Path::child(QByteArrayView relative) const {
    if (relative.startsWith('/')) {
        return {};
    }
    if (bytes_.isEmpty() || bytes_ == ".") {
        return fromBytes(relative);
    }
    // A plain name (the common case) is appended as it is; anything else is normalised first.
    QByteArray tail;
    if (!isNormal(relative)) {
        tail = normalised(relative);
        if (tail.isEmpty()) {
            return {}; // a NUL byte
        }
        relative = tail;
    }
    if (relative.isEmpty() || isDotComponent(relative)) {
        return *this;
    }
    QByteArray joined;
    joined.reserve(bytes_.size() + 1 + relative.size());
    joined.append(bytes_);
    if (!isRoot()) {
        joined.append('/');
    }
    joined.append(relative);
    return Path(std::move(joined));
}

Path Path::child(const QString& relative) const {
    return child(QByteArrayView(fileNameToBytes(relative)));
}

bool Path::isChildOf(const Path& ancestor) const {
    if (ancestor.isEmpty() || bytes_.size() <= ancestor.bytes_.size()) {
        return false;
    }
    if (ancestor.isRoot()) {
        return isAbsolute();
    }
    return bytes_.startsWith(ancestor.bytes_) && bytes_[ancestor.bytes_.size()] == '/';
}

Path Path::relativeTo(const Path& ancestor) const {
    if (!isChildOf(ancestor)) {
        return {};
    }
    const qsizetype skip = ancestor.isRoot() ? 1 : ancestor.bytes_.size() + 1;
    return Path(bytes_.sliced(skip));
}

size_t qHash(const Path& path, size_t seed) noexcept {
    return ::qHash(path.bytes(), seed);
}

} // namespace platform
