#pragma once
#include "archive/stream.h"

#include <cstdint>
#include <vector>

namespace archive {

// A stream held in memory, growing as it is written.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

    std::int64_t read(void* buffer, std::int64_t count) override;
    std::int64_t write(const void* buffer, std::int64_t count) override;
    std::int64_t seek(std::int64_t offset, Origin origin) override;

    const std::vector<std::uint8_t>& data() const { return data_; }
    // Reserves room for size bytes, so that writing them does not reallocate.
    void reserve(std::size_t size) { data_.reserve(size); }
    // Gives the memory back.
    void clear();

private:
    std::vector<std::uint8_t> data_;
    std::size_t position_ = 0;
};

} // namespace archive
