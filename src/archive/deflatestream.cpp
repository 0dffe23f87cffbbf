#include "archive/deflatestream.h"

#include "archive/ziperror.h"
#include "platform/texts.h"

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
    : target_(target), out_(std::make_unique_for_overwrite<unsigned char[]>(outputSize)),
      level_(level), currentLevel_(level) {
    if (deflateInit2(&zs_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw ZipError(platform::Texts::current().text("Cannot start the compression"));
    }
}

DeflateStream::~DeflateStream() {
    deflateEnd(&zs_);
    if (probe_) {
        deflateEnd(probe_.get());
    }
}

bool DeflateStream::incompressible(const unsigned char* data, std::size_t size) {
    if (!probe_) {
        probe_ = std::make_unique<z_stream>();
        if (deflateInit2(probe_.get(), Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            probe_.reset();
            return false;
        }
        probeOut_ = std::make_unique_for_overwrite<unsigned char[]>(probeOutputSize);
    }
    for (int i = 0; i < samples; ++i) {
        const std::size_t offset =
            std::min(size - sampleSize, size / samples * static_cast<std::size_t>(i));
        deflateReset(probe_.get());
        probe_->next_in = const_cast<unsigned char*>(data + offset);
        probe_->avail_in = static_cast<uInt>(sampleSize);
        probe_->next_out = probeOut_.get();
        probe_->avail_out = static_cast<uInt>(probeOutputSize);
        if (deflate(probe_.get(), Z_FINISH) != Z_STREAM_END) {
            return false;
        }
        // A sample that shrinks by half a percent or more is worth compressing.
        if (probe_->total_out * 1000 < sampleSize * 995) {
            return false;
        }
    }
    return true;
}

void DeflateStream::flushOutput() {
    const std::size_t produced = outputSize - zs_.avail_out;
    if (produced > 0) {
        target_.write(out_.get(), static_cast<std::int64_t>(produced));
    }
    zs_.next_out = out_.get();
    zs_.avail_out = static_cast<uInt>(outputSize);
}

void DeflateStream::setLevel(int level) {
    if (level == currentLevel_) {
        return;
    }
    zs_.next_out = out_.get();
    zs_.avail_out = static_cast<uInt>(outputSize);
    for (;;) {
        // The data zlib still holds is finished at the old level first; that may need room.
        const int result = deflateParams(&zs_, level, Z_DEFAULT_STRATEGY);
        flushOutput();
        if (result == Z_OK) {
            break;
        }
        if (result != Z_BUF_ERROR) {
            throw ZipError(platform::Texts::current().text("Compression failed"));
        }
    }
    currentLevel_ = level;
}

std::int64_t DeflateStream::write(const void* buffer, std::int64_t count) {
    const auto* data = static_cast<const unsigned char*>(buffer);
    auto left = static_cast<std::size_t>(count);
    while (left > 0) {
        const std::size_t piece = std::min(left, pieceSize);
        if (piece >= minimumJudged && level_ != 0) {
            setLevel(incompressible(data, piece) ? 0 : level_);
        }
        zs_.next_in = const_cast<unsigned char*>(data);
        zs_.avail_in = static_cast<uInt>(piece);
        run(Z_NO_FLUSH);
        data += piece;
        left -= piece;
    }
    return count;
}

void DeflateStream::finish() {
    if (!finished_) {
        zs_.next_in = nullptr;
        zs_.avail_in = 0;
        run(Z_FINISH);
        finished_ = true;
    }
}

void DeflateStream::run(int flush) {
    for (;;) {
        zs_.next_out = out_.get();
        zs_.avail_out = static_cast<uInt>(outputSize);
        const int result = deflate(&zs_, flush);
        if (result == Z_STREAM_ERROR) {
            throw ZipError(platform::Texts::current().text("Compression failed"));
        }
        const bool outputFull = zs_.avail_out == 0;
        flushOutput();
        if (flush == Z_FINISH ? result == Z_STREAM_END : zs_.avail_in == 0 && !outputFull) {
            return;
        }
    }
}

} // namespace archive
