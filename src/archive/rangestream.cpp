#include "archive/rangestream.h"

#include "archive/ziperror.h"
#include "platform/texts.h"

#include <algorithm>

namespace archive {

RangeStream::RangeStream(Stream& source, std::int64_t start, std::int64_t length)
    : source_(source), start_(start), length_(length) {}

std::int64_t RangeStream::read(void* buffer, std::int64_t count) {
    const std::int64_t n = std::min(count, length_ - position_);
    if (n <= 0) {
        return 0;
    }
    source_.seek(start_ + position_, Origin::Begin);
    const std::int64_t got = source_.read(buffer, n);
    position_ += got;
    return got;
}

std::int64_t RangeStream::seek(std::int64_t offset, Origin origin) {
    const std::int64_t base = origin == Origin::Begin     ? 0
                              : origin == Origin::Current ? position_
                                                          : length_;
    if (base + offset < 0) {
        throw ZipError(platform::Texts::current().text("Seek before the start of the data"));
    }
    position_ = base + offset;
    return position_;
}

} // namespace archive
