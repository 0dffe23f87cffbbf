#include "viewer/hexdocument.h"

#include "platform/textdecoding.h"
#include "viewer/viewedfile.h"

#include <algorithm>
#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace viewer {

HexDocument::HexDocument() : granularity_(::sysconf(_SC_PAGESIZE)) {}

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
    // An empty file cannot be mapped: it shows no lines.
    if (size_ > 0) {
        fd_ = std::move(fd);
    }
    return 0;
}

void HexDocument::close() {
    unmapWindow();
    fd_.reset();
    size_ = 0;
    windowsMapped_ = 0;
    mapError_ = 0;
    failedBase_ = -1;
    blockStart_ = -1;
    blockLength_ = 0;
    lastLine_ = -1;
    reads_ = 0;
}

void HexDocument::unmapWindow() {
    if (window_) {
        // No page of the window was touched, so there are no page tables to tear down: the
        // unmapping is cheap.
        ::munmap(const_cast<unsigned char*>(window_), std::size_t(windowLength_));
        window_ = nullptr;
    }
}

int HexDocument::takeMapError() {
    return std::exchange(mapError_, 0);
}

qint64 HexDocument::windowBase(qint64 p, qint64 granularity) {
    // Division truncates toward zero, so a negative start rounds up to a granule and is then
    // cut to 0.
    const qint64 base = granularity * ((p - WindowLead) / granularity);
    return std::max<qint64>(base, 0);
}

bool HexDocument::ensureWindow(qint64 p) {
    if (window_ && p >= windowOffset_ && p - windowOffset_ < WindowReach) {
        return true;
    }
    const qint64 base = windowBase(p, granularity_);
    if (base == failedBase_) {
        return false;
    }
    unmapWindow();
    // Lines at WindowReach or more past the start take a new window, so the mapping ends
    // there (or at the end of the file).
    const qint64 length = std::min(size_ - base, WindowReach + 16);
    void* address =
        ::mmap(nullptr, std::size_t(length), PROT_READ, MAP_SHARED, fd_.get(), off_t(base));
    if (address == MAP_FAILED) {
        mapError_ = errno;
        failedBase_ = base;
        return false;
    }
    failedBase_ = -1;
    window_ = static_cast<const unsigned char*>(address);
    windowOffset_ = base;
    windowLength_ = length;
    ++windowsMapped_;
    return true;
}

QString HexDocument::lineText(qint64 line) {
    if (!fd_.valid() || line < 0 || line > lastLine()) {
        return QString();
    }
    const qint64 p = line * 16;
    if (!ensureWindow(p)) {
        return QString();
    }
    const int count = int(std::min<qint64>(16, size_ - p));
    const unsigned char* bytes = lineBytes(line, p, count);
    return bytes ? formatLine(line, size_, bytes, count) : QString();
}

const unsigned char* HexDocument::lineBytes(qint64 line, qint64 p, int count) {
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
