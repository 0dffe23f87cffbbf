#include "encryption/fileencryption.h"
#include "platform/textdecoding.h"

#include "crypto/keyderivation.h"
#include "encryption/encryptedformat.h"
#include "platform/uniquefd.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <openssl/crypto.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace encryption {

namespace {

using Result = FileEncryption::Result;

Result failure(const QString& reason) {
    return Result{false, reason};
}

Result systemFailure(int error) {
    return failure(qt_error_string(error));
}

Result unchangedFailure(const char* what, int error) {
    return failure(QStringLiteral("%1: %2. The file was left unchanged.")
                       .arg(QLatin1String(what), qt_error_string(error)));
}

// Reads until size bytes or the end of the file; returns the count or -1 (errno set).
ssize_t readFull(int fd, std::uint8_t* buf, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buf + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += std::size_t(n);
    }
    return ssize_t(done);
}

bool writeFull(int fd, const std::uint8_t* buf, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, buf + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

// The temporary file beside the original; removed unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(QByteArray name) : name_(std::move(name)) {}
    ~TemporaryFile() {
        if (!committed_) {
            ::unlink(name_.constData());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const char* name() const { return name_.constData(); }
    void commit() { committed_ = true; }

private:
    QByteArray name_;
    bool committed_ = false;
};

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

} // namespace

FileEncryption::FileEncryption(const QString& keyText)
    : key_(crypto::KeyFromText(std::u16string_view(
          reinterpret_cast<const char16_t*>(keyText.utf16()), std::size_t(keyText.size())))) {}

QString FileEncryption::keyTextFor(const QString& password) {
    const QByteArray utf8 = password.toUtf8();
    return QString::fromLatin1(
        crypto::PasswordKeyText(std::string_view(utf8.constData(), std::size_t(utf8.size()))));
}

FileEncryption::~FileEncryption() {
    OPENSSL_cleanse(key_.data(), key_.size());
}

FileEncryption::Result FileEncryption::EncryptFileInPlace(const QString& path,
                                                          const Progress& progress) {
    return transformFile(path, true, progress);
}

FileEncryption::Result FileEncryption::DecryptFileInPlace(const QString& path,
                                                          const Progress& progress) {
    return transformFile(path, false, progress);
}

QString FileEncryption::failureCaption(const QString& path, const QString& reason,
                                       bool decrypting) {
    return path + (decrypting ? QStringLiteral("  ") : QStringLiteral(" ")) + reason;
}

FileEncryption::Result FileEncryption::transformFile(const QString& path, bool encrypt,
                                                     const Progress& progress) {
    if (path.isEmpty()) {
        return {};
    }
    // Work on the file a link points to, so the link itself stays a link.
    const std::unique_ptr<char, FreeDeleter> resolved(
        ::realpath(platform::fileNameToBytes(path).constData(), nullptr));
    if (!resolved) {
        return systemFailure(errno);
    }
    const QByteArray target(resolved.get());

    // Opening for reading and writing keeps the rules of an in-place rewrite: a file we
    // may not write is refused even where the folder would allow the rename.
    const platform::UniqueFd source(::open(target.constData(), O_RDWR | O_CLOEXEC));
    if (!source.valid()) {
        return systemFailure(errno);
    }
    struct stat st {};
    if (::fstat(source.get(), &st) != 0) {
        return systemFailure(errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return failure(QStringLiteral("Not a regular file. The file was left unchanged."));
    }
    if (st.st_nlink > 1) {
        // A new file under this name would leave the old content under the other names.
        return failure(
            QStringLiteral("The file has several hard links. The file was left unchanged."));
    }

    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.left(slash + 1);
    // Keep the temporary name within NAME_MAX.
    const QByteArray base = target.mid(slash + 1).left(200);
    QByteArray tempName = folder + '.' + base + ".tandrel-XXXXXX";
    const platform::UniqueFd temp(::mkostemp(tempName.data(), O_CLOEXEC));
    if (!temp.valid()) {
        return unchangedFailure("Cannot create a temporary file in the folder", errno);
    }
    TemporaryFile tempGuard(tempName);

    // Reserve the space first so a full disk is found before any work is done.
    if (st.st_size > 0 && ::fallocate(temp.get(), 0, 0, st.st_size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        if (errno == ENOSPC || errno == EDQUOT) {
            return unchangedFailure("Not enough free space in the folder for a temporary copy",
                                    errno);
        }
        return unchangedFailure("Cannot write a temporary file in the folder", errno);
    }

    EncryptedFormat format(key_, encrypt ? EncryptedFormat::Direction::Encrypt
                                         : EncryptedFormat::Direction::Decrypt);
    std::vector<std::uint8_t> buffer(EncryptedFormat::ChunkSize);
    off_t written = 0;
    for (;;) {
        const ssize_t n = readFull(source.get(), buffer.data(), buffer.size());
        if (n < 0) {
            return unchangedFailure("Read error", errno);
        }
        format.transform(buffer.data(), std::size_t(n));
        if (!writeFull(temp.get(), buffer.data(), std::size_t(n))) {
            if (errno == ENOSPC || errno == EDQUOT) {
                return unchangedFailure("Not enough free space in the folder for a temporary copy",
                                        errno);
            }
            return unchangedFailure("Write error", errno);
        }
        written += n;
        if (progress) {
            progress(n);
        }
        if (std::size_t(n) < buffer.size()) {
            break;
        }
    }
    OPENSSL_cleanse(buffer.data(), buffer.size());

    struct stat tempSt {};
    if (::fstat(temp.get(), &tempSt) != 0) {
        return unchangedFailure("Cannot write a temporary file in the folder", errno);
    }
    // The reservation covers the size seen at the start; the file may have shrunk since.
    if (tempSt.st_size != written && ::ftruncate(temp.get(), written) != 0) {
        return unchangedFailure("Write error", errno);
    }
    if ((tempSt.st_uid != st.st_uid || tempSt.st_gid != st.st_gid) &&
        ::fchown(temp.get(), st.st_uid, st.st_gid) != 0) {
        return unchangedFailure("Cannot keep the file's owner", errno);
    }
    if (::fchmod(temp.get(), st.st_mode & 07777) != 0) {
        return unchangedFailure("Cannot keep the file's permissions", errno);
    }
    if (metadataCopy_) {
        if (const int error = metadataCopy_(source.get(), temp.get()); error != 0) {
            return unchangedFailure("Cannot keep the file's attributes", error);
        }
    }
    if (::fsync(temp.get()) != 0) {
        return unchangedFailure("Write error", errno);
    }
    if (::rename(tempGuard.name(), target.constData()) != 0) {
        return unchangedFailure("Cannot replace the file", errno);
    }
    tempGuard.commit();
    // Make the rename itself durable; the content is already on disk either way.
    const platform::UniqueFd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        ::fsync(dir.get());
    }
    return {};
}

} // namespace encryption
