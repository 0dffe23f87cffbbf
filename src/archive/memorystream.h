#pragma once
#include "archive/stream.h"

#include <cstdint>
#include <vector>

namespace archive {

// A stream held in memory, growing as it is written.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> data) : m_data(std::move(data)) {}

    std::int64_t read(void* buffer, std::int64_t count) override;
    std::int64_t write(const void* buffer, std::int64_t count) override;
    std::int64_t seek(std::int64_t offset, Origin origin) override;

    const std::vector<std::uint8_t>& data() const { return m_data; }
    // Reserves room for size bytes, so that writing them does not reallocate.
    void reserve(std::size_t size) { m_data.reserve(size); }
    // Gives the memory back.
    void clear();

private:
    std::vector<std::uint8_t> m_data;
    std::size_t m_position = 0;
};

} // namespace archive
