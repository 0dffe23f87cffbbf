#pragma once
#include "archive/stream.h"

namespace archive {

// Hands reads and writes straight to another stream that it does not own: the layer of the
// stored method, which neither compresses nor decompresses.
class PassThroughStream : public Stream {
public:
    explicit PassThroughStream(Stream& inner) : inner_(inner) {}

    std::int64_t read(void* buffer, std::int64_t count) override {
        return inner_.read(buffer, count);
    }
    std::int64_t write(const void* buffer, std::int64_t count) override {
        return inner_.write(buffer, count);
    }
    std::int64_t seek(std::int64_t offset, Origin origin) override {
        return inner_.seek(offset, origin);
    }

private:
    Stream& inner_;
};

} // namespace archive
