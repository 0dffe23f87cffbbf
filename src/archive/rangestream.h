#pragma once
#include "archive/stream.h"

namespace archive {

// A read-only window on part of another stream: the stored data of one archive entry, so that
// a decoder can never read into the next entry.
class RangeStream : public Stream {
public:
    RangeStream(Stream& source, std::int64_t start, std::int64_t length);

    std::int64_t read(void* buffer, std::int64_t count) override;
    std::int64_t seek(std::int64_t offset, Origin origin) override;

private:
    Stream& source_;
    std::int64_t start_;
    std::int64_t length_;
    std::int64_t position_ = 0;
};

} // namespace archive
