#include "viewer/hexdocument.h"

#include "platform/textdecoding.h"
#include "viewer/viewedfile.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace viewer {

HexDocument::~HexDocument() {
    close();
}

int HexDocument::open(const QString& path) {
    close();
    if (path.isEmpty()) {
        return ENOENT;
    }
    int error = 0;
    platform::UniqueFd fd = ViewedFile::open(path, &error);
    if (!fd.valid()) {
        return error;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        return errno;
    }
    size_ = st.st_size;
    if (size_ >= SizeLimit) {
        return EFBIG;
    }
    if (size_ > 0) {
        fd_ = std::move(fd);
        return 0;
    }
    // A file of size 0 may still have content (/proc/self/maps and its kin make theirs when
    // read): that is read once, up to a bound, and shown as it was then. An empty file shows
    // no lines.
    contents_ = readContents(fd.get());
    size_ = contents_.size();
    return 0;
}

void HexDocument::openBytes(QByteArray bytes) {
    close();
    contents_ = std::move(bytes);
    size_ = contents_.size();
}

QByteArray HexDocument::readContents(int fd) {
    QByteArray bytes;
    char chunk[65536];
    while (bytes.size() < ContentsLimit) {
        const ssize_t n = ::read(
            fd, chunk, std::size_t(std::min<qint64>(sizeof chunk, ContentsLimit - bytes.size())));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        bytes.append(chunk, n);
    }
    return bytes;
}

void HexDocument::close() {
    fd_.reset();
    contents_ = QByteArray();
    size_ = 0;
    readError_ = 0;
    blockStart_ = -1;
    blockLength_ = 0;
    lastLine_ = -1;
    reads_ = 0;
}

int HexDocument::takeReadError() {
    return std::exchange(readError_, 0);
}

QString HexDocument::lineText(qint64 line) {
    if (!readable() || line < 0 || line > lastLine()) {
        return QString();
    }
    const qint64 p = line * 16;
    const int count = int(std::min<qint64>(16, size_ - p));
    const unsigned char* bytes = lineBytes(line, p, count);
    return bytes ? formatLine(line, size_, bytes, count) : QString();
}

const unsigned char* HexDocument::lineBytes(qint64 line, qint64 p, int count) {
    if (!fd_.valid()) {
        return reinterpret_cast<const unsigned char*>(contents_.constData()) + p;
    }
    const bool next = line == lastLine_ + 1;
    lastLine_ = line;
    if (next && p >= blockStart_ && p + count <= blockStart_ + blockLength_) {
        return block_.data() + (p - blockStart_);
    }
    ++reads_;
    blockStart_ = p;
    blockLength_ = 0;
    const std::size_t wanted = std::size_t(std::min<qint64>(BlockSize, size_ - p));
    ssize_t got;
    do {
        got = ::pread(fd_.get(), block_.data(), wanted, off_t(p));
    } while (got < 0 && errno == EINTR);
    if (got < count) {
        // Cut short, or unreadable: the line shows nothing, and the next one is read again.
        if (got < 0) {
            readError_ = errno;
        }
        lastLine_ = -1;
        return nullptr;
    }
    blockLength_ = got;
    return block_.data();
}

QString HexDocument::formatLine(qint64 line, qint64 fileSize, const unsigned char* bytes,
                                int count) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    const qint64 p = line * 16;
    const qint64 remaining = fileSize - p;
    // Offset (9 to 16 digits), ":", 16 bytes of 3 characters, " |" in the middle, " | ", and
    // at most 16 characters.
    char16_t text[16 + 1 + 48 + 2 + 3 + 16];
    int n = 0;
    int width = 9;
    while (width < 16 && (quint64(p) >> (4 * width)) != 0) {
        ++width;
    }
    for (int i = width - 1; i >= 0; --i) {
        text[n++] = digits[(quint64(p) >> (4 * i)) & 0xF];
    }
    text[n++] = u':';
    for (int i = 0; i < 16; ++i) {
        if (i == 8) {
            text[n++] = u' ';
            text[n++] = u'|';
        }
        text[n++] = u' ';
        if (i < remaining && i < count) {
            text[n++] = digits[bytes[i] >> 4];
            text[n++] = digits[bytes[i] & 0xF];
        } else {
            text[n++] = u' ';
            text[n++] = u' ';
        }
    }
    text[n++] = u' ';
    text[n++] = u'|';
    text[n++] = u' ';
    // A full line that is not the last turns every byte below 32 into "."; the last line keeps
    // 31 as itself.
    const bool lastLine = remaining <= 16;
    const int shown = lastLine ? std::min<int>(count, int(remaining)) : std::min(count, 16);
    const unsigned char below = lastLine ? 31 : 32;
    for (int i = 0; i < shown; ++i) {
        text[n++] = bytes[i] < below ? u'.' : platform::cp1250ToUnicode(bytes[i]).unicode();
    }
    return QString(reinterpret_cast<const QChar*>(text), n);
}

} // namespace viewer
