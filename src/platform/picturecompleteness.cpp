#include "platform/picturecompleteness.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The file read forwards in blocks, with the file's size known, so that skipping past the
// end is seen without reading.
class ByteSource {
public:
    ByteSource(int fd, std::int64_t size) : fd_(fd), size_(size) {}

    std::int64_t size() const { return size_; }

    // The next byte, or -1 at the end (or on a read error).
    int next() {
        if (position_ == filled_ && !fill()) {
            return -1;
        }
        return buffer_[position_++];
    }
    // Reads count bytes into out; false when the file ends first.
    bool read(unsigned char* out, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const int byte = next();
            if (byte < 0) {
                return false;
            }
            out[i] = static_cast<unsigned char>(byte);
        }
        return true;
    }
    // Skips count bytes; false when fewer are left.
    bool skip(std::int64_t count) {
        const std::int64_t buffered = std::int64_t(filled_ - position_);
        if (count <= buffered) {
            position_ += std::size_t(count);
            return true;
        }
        const std::int64_t target = offset_ + (count - buffered);
        if (target > size_) {
            return false;
        }
        offset_ = target;
        position_ = filled_ = 0;
        return true;
    }
    // Whether the file's last two bytes are first and second.
    bool endsWith(unsigned char first, unsigned char second) const {
        unsigned char tail[2];
        return size_ >= 2 && ::pread(fd_, tail, 2, size_ - 2) == 2 && tail[0] == first &&
               tail[1] == second;
    }
    // Skips to the byte after the next 0xFF; false at the end.
    bool skipPastFF() {
        for (;;) {
            if (position_ == filled_ && !fill()) {
                return false;
            }
            const void* found = std::memchr(buffer_.data() + position_, 0xff, filled_ - position_);
            if (found) {
                position_ =
                    std::size_t(static_cast<const unsigned char*>(found) - buffer_.data()) + 1;
                return true;
            }
            position_ = filled_;
        }
    }

private:
    bool fill() {
        for (;;) {
            const ssize_t n = ::pread(fd_, buffer_.data(), buffer_.size(), offset_);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            offset_ += n;
            position_ = 0;
            filled_ = std::size_t(n);
            return true;
        }
    }

    int fd_;
    std::int64_t size_;
    std::int64_t offset_ = 0; // of the byte after the buffer
    std::array<unsigned char, 64 * 1024> buffer_{};
    std::size_t position_ = 0;
    std::size_t filled_ = 0;
};

unsigned bigEndian16(const unsigned char* p) {
    return unsigned(p[0]) << 8 | p[1];
}
unsigned littleEndian16(const unsigned char* p) {
    return p[0] | unsigned(p[1]) << 8;
}
std::uint32_t littleEndian32(const unsigned char* p) {
    return p[0] | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The next marker code: the byte after 0xFF that is neither a stuffed zero, a fill byte nor a
// restart marker inside the entropy-coded data; -1 at the end.
int nextJpegMarker(ByteSource& source) {
    for (;;) {
        if (!source.skipPastFF()) {
            return -1;
        }
        int code = source.next();
        while (code == 0xff) {
            code = source.next();
        }
        if (code < 0) {
            return -1;
        }
        if (code != 0 && (code < 0xd0 || code > 0xd7)) {
            return code;
        }
    }
}

// Markers and segments up to the end-of-image marker, which must come after a scan.
bool jpegComplete(ByteSource& source) {
    bool scanned = false;
    for (int marker = nextJpegMarker(source); marker >= 0; marker = nextJpegMarker(source)) {
        if (marker == 0xd9) {
            return scanned;
        }
        if (marker == 0x01) { // TEM: no segment
            continue;
        }
        unsigned char length[2];
        if (!source.read(length, 2) || bigEndian16(length) < 2 ||
            !source.skip(bigEndian16(length) - 2)) {
            return false;
        }
        if (marker == 0xda) {
            // Coded data never holds 0xFF 0xD9: a file that ends with it after a scan header is
            // whole, without reading the coded data. Files with something appended after the
            // picture are walked to the marker.
            if (!scanned && source.endsWith(0xff, 0xd9)) {
                return true;
            }
            scanned = true;
        }
    }
    return false;
}

bool skipGifSubBlocks(ByteSource& source) {
    for (;;) {
        const int length = source.next();
        if (length < 0) {
            return false;
        }
        if (length == 0) {
            return true;
        }
        if (!source.skip(length)) {
            return false;
        }
    }
}

std::int64_t gifColourTableSize(int flags) {
    return flags & 0x80 ? 3 * (std::int64_t(2) << (flags & 7)) : 0;
}

// Blocks after the screen descriptor; a file that ends between two blocks (a missing trailer)
// still holds every picture whole.
bool gifComplete(ByteSource& source) {
    unsigned char screen[7];
    if (!source.read(screen, sizeof screen) || !source.skip(gifColourTableSize(screen[4]))) {
        return false;
    }
    bool image = false;
    for (;;) {
        switch (source.next()) {
        case -1:
        case 0x3b:
            return image;
        case 0x21:
            if (source.next() < 0 || !skipGifSubBlocks(source)) {
                return false;
            }
            break;
        case 0x2c: {
            unsigned char descriptor[9];
            if (!source.read(descriptor, sizeof descriptor) ||
                !source.skip(gifColourTableSize(descriptor[8])) || source.next() < 0 ||
                !skipGifSubBlocks(source)) {
                return false;
            }
            image = true;
            break;
        }
        default:
            return false;
        }
    }
}

// The rows of an uncompressed bitmap must all be there; a compressed one must hold the size
// its header gives.
bool bmpComplete(ByteSource& source) {
    unsigned char header[36]; // after "BM": the rest of the file header and an info header
    if (!source.read(header, 16)) {
        return false;
    }
    const std::uint32_t dataOffset = littleEndian32(header + 8);
    const std::uint32_t infoSize = littleEndian32(header + 12);
    std::int64_t width = 0;
    std::int64_t height = 0;
    unsigned bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    if (infoSize == 12) {
        if (!source.read(header + 16, 8)) {
            return false;
        }
        width = littleEndian16(header + 16);
        height = littleEndian16(header + 18);
        bits = littleEndian16(header + 22);
    } else if (infoSize >= 40) {
        if (!source.read(header + 16, 20)) {
            return false;
        }
        width = std::int32_t(littleEndian32(header + 16));
        height = std::int32_t(littleEndian32(header + 20));
        bits = littleEndian16(header + 26);
        compression = littleEndian32(header + 28);
        imageSize = littleEndian32(header + 32);
    } else {
        return false;
    }
    enum : std::uint32_t { rgb = 0, bitFields = 3, alphaBitFields = 6 };
    if (compression != rgb && compression != bitFields && compression != alphaBitFields) {
        return source.size() >= std::int64_t(dataOffset) + imageSize;
    }
    const std::int64_t rowBytes = (std::abs(width) * bits + 31) / 32 * 4;
    const std::int64_t rowsLeft = source.size() - std::int64_t(dataOffset);
    return rowsLeft >= 0 && (rowBytes == 0 || std::abs(height) <= rowsLeft / rowBytes);
}

} // namespace

bool pictureDataComplete(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    ByteSource source(fd, st.st_size);
    unsigned char magic[2];
    if (!source.read(magic, 2)) {
        return false;
    }
    if (magic[0] == 0xff && magic[1] == 0xd8) {
        return jpegComplete(source);
    }
    if (magic[0] == 'B' && magic[1] == 'M') {
        return bmpComplete(source);
    }
    unsigned char rest[4];
    if (magic[0] == 'G' && magic[1] == 'I' && source.read(rest, 4) &&
        std::memcmp(rest, "F8", 2) == 0) {
        return gifComplete(source);
    }
    return true;
}

} // namespace platform
