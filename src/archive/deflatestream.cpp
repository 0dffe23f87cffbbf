#include "archive/deflatestream.h"

#include "archive/ziperror.h"

#include <algorithm>

namespace archive {

namespace {

constexpr std::size_t outputSize = 256 * 1024;
// Data is judged and fed to zlib in pieces of this size.
constexpr std::size_t pieceSize = 1024 * 1024;
// Smaller pieces are compressed at the level in force.
constexpr std::size_t minimumJudged = 64 * 1024;
constexpr int samples = 4;
constexpr std::size_t sampleSize = 8 * 1024;
constexpr std::size_t probeOutputSize = sampleSize + 1024;

} // namespace

DeflateStream::DeflateStream(Stream& target, int level)
    : m_target(target), m_out(std::make_unique_for_overwrite<unsigned char[]>(outputSize)),
      m_level(level), m_currentLevel(level) {
    if (deflateInit2(&m_zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw ZipError(QStringLiteral("Cannot start the compression"));
    }
}

DeflateStream::~DeflateStream() {
    deflateEnd(&m_zs);
    if (m_probe) {
        deflateEnd(m_probe.get());
    }
}

bool DeflateStream::incompressible(const unsigned char* data, std::size_t size) {
    if (!m_probe) {
        m_probe = std::make_unique<z_stream>();
        if (deflateInit2(m_probe.get(), Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            m_probe.reset();
            return false;
        }
        m_probeOut = std::make_unique_for_overwrite<unsigned char[]>(probeOutputSize);
    }
    for (int i = 0; i < samples; ++i) {
        const std::size_t offset =
            std::min(size - sampleSize, size / samples * static_cast<std::size_t>(i));
        deflateReset(m_probe.get());
        m_probe->next_in = const_cast<unsigned char*>(data + offset);
        m_probe->avail_in = static_cast<uInt>(sampleSize);
        m_probe->next_out = m_probeOut.get();
        m_probe->avail_out = static_cast<uInt>(probeOutputSize);
        if (deflate(m_probe.get(), Z_FINISH) != Z_STREAM_END) {
            return false;
        }
        // A sample that shrinks by half a percent or more is worth compressing.
        if (m_probe->total_out * 1000 < sampleSize * 995) {
            return false;
        }
    }
    return true;
}

void DeflateStream::flushOutput() {
    const std::size_t produced = outputSize - m_zs.avail_out;
    if (produced > 0) {
        m_target.write(m_out.get(), static_cast<std::int64_t>(produced));
    }
    m_zs.next_out = m_out.get();
    m_zs.avail_out = static_cast<uInt>(outputSize);
}

void DeflateStream::setLevel(int level) {
    if (level == m_currentLevel) {
        return;
    }
    m_zs.next_out = m_out.get();
    m_zs.avail_out = static_cast<uInt>(outputSize);
    for (;;) {
        // The data zlib still holds is finished at the old level first; that may need room.
        const int result = deflateParams(&m_zs, level, Z_DEFAULT_STRATEGY);
        flushOutput();
        if (result == Z_OK) {
            break;
        }
        if (result != Z_BUF_ERROR) {
            throw ZipError(QStringLiteral("Compression failed"));
        }
    }
    m_currentLevel = level;
}

std::int64_t DeflateStream::write(const void* buffer, std::int64_t count) {
    const auto* data = static_cast<const unsigned char*>(buffer);
    auto left = static_cast<std::size_t>(count);
    while (left > 0) {
        const std::size_t piece = std::min(left, pieceSize);
        if (piece >= minimumJudged && m_level != 0) {
            setLevel(incompressible(data, piece) ? 0 : m_level);
        }
        m_zs.next_in = const_cast<unsigned char*>(data);
        m_zs.avail_in = static_cast<uInt>(piece);
        run(Z_NO_FLUSH);
        data += piece;
        left -= piece;
    }
    return count;
}

void DeflateStream::finish() {
    if (!m_finished) {
        m_zs.next_in = nullptr;
        m_zs.avail_in = 0;
        run(Z_FINISH);
        m_finished = true;
    }
}

void DeflateStream::run(int flush) {
    for (;;) {
        m_zs.next_out = m_out.get();
        m_zs.avail_out = static_cast<uInt>(outputSize);
        const int result = deflate(&m_zs, flush);
        if (result == Z_STREAM_ERROR) {
            throw ZipError(QStringLiteral("Compression failed"));
        }
        const bool outputFull = m_zs.avail_out == 0;
        flushOutput();
        if (flush == Z_FINISH ? result == Z_STREAM_END : m_zs.avail_in == 0 && !outputFull) {
            return;
        }
    }
}

} // namespace archive
