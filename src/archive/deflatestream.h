#pragma once
#include "archive/stream.h"

#include <memory>
#include <zlib.h>

namespace archive {

// Compresses what is written to it into a raw Deflate stream (no zlib wrapper, 15-bit window)
// on the target.
//
// Deflate spends most of its time looking for repeats that random-like data (photos, video,
// archives) does not have. Each megabyte is therefore tried first on a few samples at the
// fastest level; when none of them shrinks, that megabyte goes into Deflate's stored blocks,
// which every inflater reads, and the next megabyte is judged afresh.
class DeflateStream : public Stream {
public:
    explicit DeflateStream(Stream& target, int level = Z_DEFAULT_COMPRESSION);
    ~DeflateStream() override;

    std::int64_t write(const void* buffer, std::int64_t count) override;
    void finish() override;

private:
    void run(int flush);
    void setLevel(int level);
    bool incompressible(const unsigned char* data, std::size_t size);
    void flushOutput();

    Stream& target_;
    z_stream zs_{};
    std::unique_ptr<unsigned char[]> out_;
    int level_;
    int currentLevel_;
    // The sampling compressor, set up on the first large write.
    std::unique_ptr<z_stream> probe_;
    std::unique_ptr<unsigned char[]> probeOut_;
    bool finished_ = false;
};

} // namespace archive
