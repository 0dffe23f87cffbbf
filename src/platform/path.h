#pragma once
// A file path as the bytes the system knows it by. Names that are not UTF-8 stay exactly as
// they are; the conversion to and from QString is the lossless one of textdecoding.h.
//
// Paths are kept in one form, so that two spellings of one path compare equal:
// - repeated "/" become one, and "." components are dropped ("a/./b" is "a/b");
// - a trailing "/" is dropped, except for the root "/" itself;
// - ".." stays: resolving it by text would be wrong where a link leads elsewhere;
// - a path with a NUL byte is empty, because the system would see only its first part.
// The panels keep folders with a trailing "/"; withTrailingSlash() gives that text.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <functional>

namespace platform {

class Walker;

class Path {
public:
    Path() = default;

    static Path fromBytes(QByteArrayView bytes);
    // The lossless name conversion (fileNameToBytes).
    static Path fromString(const QString& text);

    bool isEmpty() const { return bytes_.isEmpty(); }
    bool isAbsolute() const { return bytes_.startsWith('/'); }
    bool isRoot() const { return bytes_.size() == 1 && bytes_[0] == '/'; }

    const QByteArray& bytes() const { return bytes_; }
    // For system calls; "" for an empty path.
    const char* c_str() const { return bytes_.constData(); }
    // The lossless conversion (fileNameFromBytes): fromString(p.toString()) == p.
    QString toString() const;
    // The text with one "/" at the end, as the panels keep folders: "/a/b/", "/".
    QString withTrailingSlash() const;
    // For showing only: bytes that are not UTF-8 become U+FFFD.
    QString displayText() const;

    // The last component: "c" of "/a/c"; empty for "/" and for an empty path.
    QByteArray name() const;
    QString fileName() const;
    // "/a" of "/a/c", "/" of "/a"; empty for "/", for one relative component and for an
    // empty path: those have no parent.
    Path parent() const;
    bool hasParent() const { return !parent().isEmpty(); }

    // This path with one more component, or with a relative path below it ("x/y"). A relative
    // path is taken apart into components and normalised like any path; an absolute one is
    // refused (empty result) so that joining never leaves this path's tree by accident.
    Path child(QByteArrayView relative) const;
    Path child(const QByteArray& relative) const { return child(QByteArrayView(relative)); }
    Path child(const char* relative) const { return child(QByteArrayView(relative)); }
    Path child(const QString& relative) const;

    // Strictly below ancestor: "/tmp/x" is below "/tmp", "/tmpdir" is not, and every absolute
    // path other than "/" is below "/". A path is not below itself.
    bool isChildOf(const Path& ancestor) const;
    bool isSameOrChildOf(const Path& ancestor) const {
        return *this == ancestor || isChildOf(ancestor);
    }
    // The part below ancestor ("x/y" of "/a/x/y" against "/a"); empty when this path is not
    // below it.
    Path relativeTo(const Path& ancestor) const;

    friend bool operator==(const Path& a, const Path& b) { return a.bytes_ == b.bytes_; }
    // Byte order, as a sorted listing of raw names.
    friend bool operator<(const Path& a, const Path& b) { return a.bytes_ < b.bytes_; }

private:
    friend class Walker; // grows and shrinks one path in place while it walks
    explicit Path(QByteArray normalised) : bytes_(std::move(normalised)) {}

    QByteArray bytes_;
};

size_t qHash(const Path& path, size_t seed = 0) noexcept;

} // namespace platform

template <> struct std::hash<platform::Path> {
    std::size_t operator()(const platform::Path& path) const noexcept {
        return platform::qHash(path);
    }
};
