#include "archive/inflatestream.h"

#include "archive/ziperror.h"
#include "platform/texts.h"

#include <algorithm>

namespace archive {

namespace {

constexpr std::size_t inputSize = 256 * 1024;
constexpr std::int64_t maxPiece = 1 << 30;

} // namespace

InflateStream::InflateStream(Stream& source)
    : source_(source), in_(std::make_unique_for_overwrite<unsigned char[]>(inputSize)) {
    if (inflateInit2(&zs_, -MAX_WBITS) != Z_OK) {
        throw ZipError(platform::Texts::current().text("Cannot start the decompression"));
    }
}

InflateStream::InflateStream(std::unique_ptr<Stream> source) : InflateStream(*source) {
    owned_ = std::move(source);
}

InflateStream::~InflateStream() {
    inflateEnd(&zs_);
}

std::int64_t InflateStream::read(void* buffer, std::int64_t count) {
    if (ended_ || count <= 0) {
        return 0;
    }
    const std::int64_t wanted = std::min(count, maxPiece);
    zs_.next_out = static_cast<unsigned char*>(buffer);
    zs_.avail_out = static_cast<uInt>(wanted);
    while (zs_.avail_out > 0) {
        if (zs_.avail_in == 0) {
            const std::int64_t n = source_.read(in_.get(), static_cast<std::int64_t>(inputSize));
            if (n <= 0) {
                if (zs_.avail_out < wanted) {
                    break; // hand out what there is; the next call reports the missing end
                }
                throw ZipError(
                    platform::Texts::current().text("Unexpected end of compressed data"));
            }
            zs_.next_in = in_.get();
            zs_.avail_in = static_cast<uInt>(n);
        }
        const int result = inflate(&zs_, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            ended_ = true;
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            throw ZipError(platform::Texts::current().text("Invalid compressed data"));
        }
    }
    return wanted - zs_.avail_out;
}

} // namespace archive
