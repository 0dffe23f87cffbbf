/*
 * Opens a regular file for libarchive, feeds it passwords and turns its errors and names into Qt
 * types. Filters and formats are registered on construction; then come passwords or a password
 * source, then open, and the caller reads entries through the raw handle. Errors from opening the
 * file are kept apart from libarchive's own and take precedence in error. A separate guard
 * switches the calling thread to a UTF-8 locale for as long as it lives.
 */
#include "archivefs/libarchiveread.h"

#include "platform/systemerror.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace archivefs {

namespace {

// Created once and kept for the life of the process. Two spellings are tried because systems name
// this locale differently; the result is null if neither exists.
locale_t utf8Locale() {
    static const locale_t locale = [] {
        locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        if (l == locale_t(nullptr)) {
            l = ::newlocale(LC_CTYPE_MASK, "C.utf8", locale_t(nullptr));
        }
        return l;
    }();
    return locale;
}

// Reads in blocks large enough that a compressed stream is not read a few KiB at a time.
constexpr std::size_t ReadBlock = std::size_t(1) << 20;

} // namespace

// uselocale affects the calling thread only, so the guard must be destroyed on the thread that
// created it.
Utf8Locale::Utf8Locale() {
    if (const locale_t l = utf8Locale(); l != locale_t(nullptr)) {
        previous_ = ::uselocale(l);
    }
}

Utf8Locale::~Utf8Locale() {
    // Null means that no switch took place and there is nothing to restore.
    if (previous_ != nullptr) {
        ::uselocale(previous_);
    }
}

LibarchiveRead::LibarchiveRead() : archive_(archive_read_new()) {
    archive_read_support_filter_all(archive_);
    archive_read_support_format_all(archive_);
}

LibarchiveRead::~LibarchiveRead() {
    // Freed before the descriptor is closed, as libarchive reads from it but does not close it
    // itself.
    archive_read_free(archive_);
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool LibarchiveRead::open(const QByteArray& path) {
    // Never a FIFO or a device that would block the worker: a regular file only.
    fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        openError_ = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Gives a folder its own, clearer error; other things that are not regular files get
        // EINVAL.
        openError_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    // On failure here openError_ stays 0, so error falls through to libarchive's message.
    return archive_read_open_fd(archive_, fd_, ReadBlock) == ARCHIVE_OK;
}

void LibarchiveRead::addPassword(const QByteArray& password) {
    archive_read_add_passphrase(archive_, password.constData());
}

void LibarchiveRead::setPasswordSource(PasswordSource source) {
    source_ = std::move(source);
    archive_read_set_passphrase_callback(archive_, this, &LibarchiveRead::passwordCallback);
}

// libarchive calls this with the object as plain data, so the object must stay at its address
// while the archive is open.
const char* LibarchiveRead::passwordCallback(struct archive*, void* self) {
    auto* me = static_cast<LibarchiveRead*>(self);
    if (!me->source_) {
        return nullptr;
    }
    ++me->askedCount_;
    // Stored in the member because libarchive gets a bare pointer, which has to remain valid after
    // the return. No password gives null, which ends the attempt.
    me->asked_ = me->source_();
    return me->asked_ ? me->asked_->constData() : nullptr;
}

QString LibarchiveRead::error() const {
    if (openError_ != 0) {
        return platform::systemErrorText(openError_);
    }
    const char* text = archive_error_string(archive_);
    if (text != nullptr && *text != '\0') {
        return QString::fromUtf8(text);
    }
    const int error = archive_errno(archive_);
    // libarchive also uses -1 for errors without an errno, so only positive values are turned into
    // system text.
    return error > 0 ? platform::systemErrorText(error) : QString();
}

QByteArray LibarchiveRead::pathOf(archive_entry* entry) {
    // The UTF-8 form is null when the name cannot be converted; the raw bytes are then used, and
    // an entry without a name gives an empty array.
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) {
        return QByteArray(utf8);
    }
    const char* raw = archive_entry_pathname(entry);
    return raw != nullptr ? QByteArray(raw) : QByteArray();
}

QByteArray LibarchiveRead::linkTargetOf(archive_entry* entry, bool hardLink) {
    if (hardLink) {
        if (const char* utf8 = archive_entry_hardlink_utf8(entry)) {
            return QByteArray(utf8);
        }
        const char* raw = archive_entry_hardlink(entry);
        return raw != nullptr ? QByteArray(raw) : QByteArray();
    }
    if (const char* utf8 = archive_entry_symlink_utf8(entry)) {
        return QByteArray(utf8);
    }
    const char* raw = archive_entry_symlink(entry);
    return raw != nullptr ? QByteArray(raw) : QByteArray();
}

} // namespace archivefs
