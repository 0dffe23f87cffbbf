#include "archive/stream.h"

#include "archive/ziperror.h"
#include "platform/texts.h"

namespace archive {

std::int64_t Stream::read(void*, std::int64_t) {
    invalidOperation();
}

std::int64_t Stream::write(const void*, std::int64_t) {
    invalidOperation();
}

std::int64_t Stream::seek(std::int64_t, Origin) {
    invalidOperation();
}

void Stream::finish() {}

void Stream::readExact(void* buffer, std::int64_t count) {
    auto* out = static_cast<char*>(buffer);
    while (count > 0) {
        const std::int64_t n = read(out, count);
        if (n <= 0) {
            throw ZipError(platform::Texts::current().text("Unexpected end of data"));
        }
        out += n;
        count -= n;
    }
}

void Stream::invalidOperation() {
    throw ZipError(platform::Texts::current().text("Invalid Stream operation!"));
}

} // namespace archive
