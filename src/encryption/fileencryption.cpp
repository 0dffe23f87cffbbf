#include "encryption/fileencryption.h"
#include "platform/textdecoding.h"

#include "crypto/keyderivation.h"
#include "encryption/encryptedformat.h"
#include "encryption/passwordverifier.h"
#include "platform/fileattribute.h"
#include "platform/openforwriting.h"
#include "platform/path.h"
#include "platform/readfull.h"
#include "platform/replacementfile.h"
#include "platform/texts.h"
#include "platform/uniquefd.h"
#include "platform/xattrcopy.h"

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
    return Result{FileEncryption::Outcome::Failed, reason};
}

Result systemFailure(int error) {
    return failure(qt_error_string(error));
}

Result unchangedFailure(const char* what, int error) {
    const platform::Texts texts = platform::Texts::current();
    return failure(texts.text("%1: %2. The file was left unchanged.")
                       .arg(texts.text(what), qt_error_string(error)));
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

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

Result refused(FileEncryption::Outcome outcome, const QString& reason) {
    return Result{outcome, reason};
}

// The file as it was when the work began: a change meanwhile means another program wrote it.
bool sameState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

QString heldElsewhereReason() {
    return platform::Texts::current().text(
        "The file is open for writing in another program, whose writes would be "
        "lost. The file was left unchanged.");
}

} // namespace

FileEncryption::FileEncryption(const QString& keyText, int verifierIterations)
    : key_(crypto::KeyFromText(std::u16string_view(
          reinterpret_cast<const char16_t*>(keyText.utf16()), std::size_t(keyText.size())))),
      verifier_(std::make_unique<PasswordVerifier>(
          key_,
          verifierIterations > 0 ? verifierIterations : PasswordVerifier::DefaultIterations)) {}

std::unique_ptr<FileEncryption> FileEncryption::standard(const QString& keyText,
                                                         int verifierIterations) {
    auto encryption = std::make_unique<FileEncryption>(keyText, verifierIterations);
    encryption->setMetadataCopy(platform::copyMetadata);
    encryption->setHeldElsewhere(platform::openForWritingElsewhere);
    return encryption;
}

QString FileEncryption::keyTextFor(const QString& password) {
    const QByteArray utf8 = password.toUtf8();
    return QString::fromLatin1(
        crypto::PasswordKeyText(std::string_view(utf8.constData(), std::size_t(utf8.size()))));
}

FileEncryption::~FileEncryption() {
    OPENSSL_cleanse(key_.data(), key_.size());
}

bool FileEncryption::leavesPlainBytes(std::int64_t size) {
    return size > 0 && size % crypto::VxAESTwo::BlockSize != 0;
}

FileEncryption::CheckState FileEncryption::passwordCheckOf(const QString& path) {
    const QByteArray native = platform::fileNameToBytes(path);
    struct stat st {};
    // Only a regular file is opened: a FIFO would wait for a writer.
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return CheckState::Unreadable;
    }
    const platform::UniqueFd fd(
        ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        return CheckState::Unreadable;
    }
    QByteArray value;
    return platform::readFileAttribute(fd.get(), PasswordVerifier::AttributeName, value) == 0
               ? CheckState::Present
               : CheckState::Absent;
}

FileEncryption::Result FileEncryption::EncryptFileInPlace(const QString& path,
                                                          const Progress& progress) {
    return transformFile(path, true, progress, false);
}

FileEncryption::Result FileEncryption::DecryptFileInPlace(const QString& path,
                                                          const Progress& progress,
                                                          bool allowUnchecked) {
    return transformFile(path, false, progress, allowUnchecked);
}

QString FileEncryption::failureCaption(const QString& path, const QString& reason,
                                       bool decrypting) {
    return path + (decrypting ? QStringLiteral("  ") : QStringLiteral(" ")) + reason;
}

FileEncryption::Result FileEncryption::transformFile(const QString& path, bool encrypt,
                                                     const Progress& progress,
                                                     bool allowUnchecked) {
    if (path.isEmpty()) {
        return {};
    }
    // Work on the file a link points to, so the link itself stays a link.
    const std::unique_ptr<char, FreeDeleter> resolved(
        ::realpath(platform::fileNameToBytes(path).constData(), nullptr));
    if (!resolved) {
        return systemFailure(errno);
    }
    const platform::Path target = platform::Path::fromBytes(resolved.get());

    // Only a regular file is opened: a FIFO would wait for a writer.
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        return systemFailure(errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return failure(
            platform::Texts::current().text("Not a regular file. The file was left unchanged."));
    }
    if (st.st_nlink > 1) {
        // A new file under this name would leave the old content under the other names.
        return failure(platform::Texts::current().text(
            "The file has several hard links. The file was left unchanged."));
    }
    {
        // An in-place rewrite keeps the rules of writing the file: a file we may not write is
        // refused even where the folder would allow the rename. Closed again before asking
        // about other writers, which would otherwise include this one.
        const platform::UniqueFd writable(
            ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!writable.valid()) {
            return systemFailure(errno);
        }
    }
    if (heldElsewhere_ && heldElsewhere_(target.toString())) {
        return failure(heldElsewhereReason());
    }
    const platform::UniqueFd source(
        ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!source.valid()) {
        return systemFailure(errno);
    }
    struct stat before {};
    if (::fstat(source.get(), &before) != 0) {
        return systemFailure(errno);
    }
    if (!S_ISREG(before.st_mode) || before.st_ino != st.st_ino || before.st_dev != st.st_dev) {
        return failure(platform::Texts::current().text(
            "The file was replaced meanwhile. It was left unchanged."));
    }

    if (!encrypt) {
        QByteArray stored;
        const int error =
            platform::readFileAttribute(source.get(), PasswordVerifier::AttributeName, stored);
        if (error == 0) {
            switch (verifier_->check(stored)) {
            case PasswordVerifier::Match::Matches:
                break;
            case PasswordVerifier::Match::Differs:
                return refused(Outcome::WrongPassword,
                               platform::Texts::current().text(
                                   "The password does not match the one the file was "
                                   "encrypted with. The file was left unchanged."));
            case PasswordVerifier::Match::Unreadable:
                if (!allowUnchecked) {
                    return refused(
                        Outcome::Unchecked,
                        platform::Texts::current().text("The file's password check cannot be read. "
                                                        "The file was left unchanged."));
                }
                break;
            }
        } else if (error != ENODATA && error != ENOTSUP) {
            return unchangedFailure("Cannot read the file's password check", error);
        } else if (!allowUnchecked) {
            return refused(
                Outcome::Unchecked,
                platform::Texts::current().text("The file has no password check, so the password "
                                                "cannot be checked. The file was left unchanged."));
        }
    }

    platform::ReplacementFile temp;
    if (const int error = temp.create(target); error != 0) {
        return unchangedFailure("Cannot create a temporary file in the folder", error);
    }

    // Reserve the space first so a full disk is found before any work is done.
    if (before.st_size > 0 && ::fallocate(temp.fd(), 0, 0, before.st_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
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
        if (stop_.stopRequested()) {
            OPENSSL_cleanse(buffer.data(), buffer.size());
            return refused(Outcome::Stopped, platform::Texts::current().text(
                                                 "Stopped. The file was left unchanged."));
        }
        const ssize_t n = platform::readFull(source.get(), buffer.data(), buffer.size());
        if (n < 0) {
            return unchangedFailure("Read error", errno);
        }
        format.transform(buffer.data(), std::size_t(n));
        if (!writeFull(temp.fd(), buffer.data(), std::size_t(n))) {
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
    if (::fstat(temp.fd(), &tempSt) != 0) {
        return unchangedFailure("Cannot write a temporary file in the folder", errno);
    }
    // The reservation covers the size seen at the start; the file may have shrunk since.
    if (tempSt.st_size != written && ::ftruncate(temp.fd(), written) != 0) {
        return unchangedFailure("Write error", errno);
    }
    if ((tempSt.st_uid != before.st_uid || tempSt.st_gid != before.st_gid) &&
        ::fchown(temp.fd(), before.st_uid, before.st_gid) != 0) {
        return unchangedFailure("Cannot keep the file's owner", errno);
    }
    if (::fchmod(temp.fd(), before.st_mode & 07777) != 0) {
        return unchangedFailure("Cannot keep the file's permissions", errno);
    }
    if (metadataCopy_) {
        if (const int error = metadataCopy_(source.get(), temp.fd()); error != 0) {
            return unchangedFailure("Cannot keep the file's attributes", error);
        }
    }
    if (encrypt) {
        const QByteArray& check = verifier_->value();
        if (check.isEmpty()) {
            return unchangedFailure("Cannot make the password check", EIO);
        }
        const int error =
            platform::writeFileAttribute(temp.fd(), PasswordVerifier::AttributeName, check);
        // A file system without user attributes has nowhere to keep the check: decrypting
        // will ask first.
        if (error != 0 && error != ENOTSUP) {
            return unchangedFailure("Cannot store the password check", error);
        }
    } else if (const int error =
                   platform::removeFileAttribute(temp.fd(), PasswordVerifier::AttributeName);
               error != 0) {
        return unchangedFailure("Cannot remove the password check", error);
    }

    // Another program that wrote meanwhile would lose its writes with the rename.
    struct stat after {};
    if (::fstat(source.get(), &after) != 0) {
        return unchangedFailure("Read error", errno);
    }
    if (!sameState(before, after)) {
        return failure(platform::Texts::current().text(
            "The file was changed by another program meanwhile. The "
            "file was left unchanged."));
    }
    if (heldElsewhere_ && heldElsewhere_(target.toString())) {
        return failure(heldElsewhereReason());
    }
    if (const int error = temp.commit(); error != 0) {
        return unchangedFailure("Cannot replace the file", error);
    }
    Result done;
    done.notFullyProtected = encrypt && leavesPlainBytes(written);
    return done;
}

} // namespace encryption
