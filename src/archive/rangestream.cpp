#include "archive/rangestream.h"

#include "archive/ziperror.h"

#include <algorithm>

namespace archive {

RangeStream::RangeStream(Stream& source, std::int64_t start, std::int64_t length)
    : m_source(source), m_start(start), m_length(length) {}

std::int64_t RangeStream::read(void* buffer, std::int64_t count) {
    const std::int64_t n = std::min(count, m_length - m_position);
    if (n <= 0) {
        return 0;
    }
    m_source.seek(m_start + m_position, Origin::Begin);
    const std::int64_t got = m_source.read(buffer, n);
    m_position += got;
    return got;
}

std::int64_t RangeStream::seek(std::int64_t offset, Origin origin) {
    const std::int64_t base = origin == Origin::Begin     ? 0
                              : origin == Origin::Current ? m_position
                                                          : m_length;
    if (base + offset < 0) {
        throw ZipError(QStringLiteral("Seek before the start of the data"));
    }
    m_position = base + offset;
    return m_position;
}

} // namespace archive
