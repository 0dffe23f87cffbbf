#include "archive/inflatestream.h"

#include "archive/ziperror.h"

#include <algorithm>

namespace archive {

namespace {

constexpr std::size_t inputSize = 256 * 1024;
constexpr std::int64_t maxPiece = 1 << 30;

} // namespace

InflateStream::InflateStream(Stream& source)
    : m_source(source), m_in(std::make_unique_for_overwrite<unsigned char[]>(inputSize)) {
    if (inflateInit2(&m_zs, -MAX_WBITS) != Z_OK) {
        throw ZipError(QStringLiteral("Cannot start the decompression"));
    }
}

InflateStream::InflateStream(std::unique_ptr<Stream> source) : InflateStream(*source) {
    m_owned = std::move(source);
}

InflateStream::~InflateStream() {
    inflateEnd(&m_zs);
}

std::int64_t InflateStream::read(void* buffer, std::int64_t count) {
    if (m_ended || count <= 0) {
        return 0;
    }
    const std::int64_t wanted = std::min(count, maxPiece);
    m_zs.next_out = static_cast<unsigned char*>(buffer);
    m_zs.avail_out = static_cast<uInt>(wanted);
    while (m_zs.avail_out > 0) {
        if (m_zs.avail_in == 0) {
            const std::int64_t n = m_source.read(m_in.get(), static_cast<std::int64_t>(inputSize));
            if (n <= 0) {
                if (m_zs.avail_out < wanted) {
                    break; // hand out what there is; the next call reports the missing end
                }
                throw ZipError(QStringLiteral("Unexpected end of compressed data"));
            }
            m_zs.next_in = m_in.get();
            m_zs.avail_in = static_cast<uInt>(n);
        }
        const int result = inflate(&m_zs, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            m_ended = true;
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            throw ZipError(QStringLiteral("Invalid compressed data"));
        }
    }
    return wanted - m_zs.avail_out;
}

} // namespace archive
