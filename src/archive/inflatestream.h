#pragma once
#include "archive/stream.h"

#include <memory>
#include <zlib.h>

namespace archive {

// Reads a raw Deflate stream (15-bit window) from the source and gives the uncompressed bytes.
class InflateStream : public Stream {
public:
    explicit InflateStream(Stream& source);
    // This one owns its source, for example the decrypting layer below it.
    explicit InflateStream(std::unique_ptr<Stream> source);
    ~InflateStream() override;

    std::int64_t read(void* buffer, std::int64_t count) override;

private:
    std::unique_ptr<Stream> owned_;
    Stream& source_;
    z_stream zs_{};
    std::unique_ptr<unsigned char[]> in_;
    bool ended_ = false;
};

} // namespace archive
