#pragma once
#include "archive/stream.h"

namespace archive {

// Hands reads and writes straight to another stream that it does not own: the layer of the
// stored method, which neither compresses nor decompresses.
class PassThroughStream : public Stream {
public:
    explicit PassThroughStream(Stream& inner) : m_inner(inner) {}

    std::int64_t read(void* buffer, std::int64_t count) override {
        return m_inner.read(buffer, count);
    }
    std::int64_t write(const void* buffer, std::int64_t count) override {
        return m_inner.write(buffer, count);
    }
    std::int64_t seek(std::int64_t offset, Origin origin) override {
        return m_inner.seek(offset, origin);
    }

private:
    Stream& m_inner;
};

} // namespace archive
