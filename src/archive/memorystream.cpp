#include "archive/memorystream.h"

#include "archive/ziperror.h"
#include "platform/texts.h"

#include <algorithm>
#include <cstring>

namespace archive {

std::int64_t MemoryStream::read(void* buffer, std::int64_t count) {
    if (count <= 0 || position_ >= data_.size()) {
        return 0;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(count), data_.size() - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    return static_cast<std::int64_t>(n);
}

std::int64_t MemoryStream::write(const void* buffer, std::int64_t count) {
    if (count <= 0) {
        return 0;
    }
    const auto n = static_cast<std::size_t>(count);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (position_ == data_.size()) {
        data_.insert(data_.end(), bytes, bytes + n); // appending: no zero fill first
    } else {
        if (position_ + n > data_.size()) {
            data_.resize(position_ + n);
        }
        std::memcpy(data_.data() + position_, bytes, n);
    }
    position_ += n;
    return count;
}

std::int64_t MemoryStream::seek(std::int64_t offset, Origin origin) {
    const std::int64_t base = origin == Origin::Begin     ? 0
                              : origin == Origin::Current ? static_cast<std::int64_t>(position_)
                                                          : static_cast<std::int64_t>(data_.size());
    const std::int64_t target = base + offset;
    if (target < 0) {
        throw ZipError(platform::Texts::current().text("Seek before the start of the data"));
    }
    position_ = static_cast<std::size_t>(target);
    return target;
}

void MemoryStream::clear() {
    std::vector<std::uint8_t>().swap(data_);
    position_ = 0;
}

} // namespace archive
