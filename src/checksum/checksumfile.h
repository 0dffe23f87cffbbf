#pragma once
#include "crypto/digest.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace checksum {

// A failed read or write of a checksum run: the text for the user.
class ChecksumError : public std::runtime_error {
public:
    explicit ChecksumError(const QString& text, int error = 0)
        : std::runtime_error(text.toStdString()), text_(text), error_(error) {}
    const QString& text() const { return text_; }
    // The errno behind it; 0 when none.
    int error() const { return error_; }

private:
    QString text_;
    int error_;
};

// A checksum file: one line with the digest of a file, " *" and the file's name, in the layout
// that md5sum, sha256sum and the other checksum tools read and check.
class ChecksumFile {
public:
    // The digest of the file's content; only a regular file is opened. keepGoing is asked
    // after each block with its size; when it says stop, the result is empty. Throws
    // ChecksumError.
    static std::optional<std::vector<std::uint8_t>>
    digestOf(const QString& path, crypto::DigestType type,
             const std::function<bool(std::int64_t bytes)>& keepGoing = {});
    // The line for a digest (lowercase hex) and a file name (the file system's bytes), ended
    // by carriage return and line feed. A name with a line feed gets the escaped form of the
    // checksum tools (a leading backslash, "\\" and "\n" in the name).
    static QByteArray line(const std::string& hexDigest, const QByteArray& fileName);
    // Writes the checksum file of path for a type of the checksum window (path + extension,
    // by the name's bytes) and returns its path; nothing when keepGoing stopped it. The file
    // is written beside the name and renamed over it: whatever was there (a file, a symbolic
    // link) is replaced, and what a link pointed to stays untouched.
    static std::optional<QString>
    write(const QString& path, int type,
          const std::function<bool(std::int64_t bytes)>& keepGoing = {});
};

} // namespace checksum
