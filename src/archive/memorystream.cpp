#include "archive/memorystream.h"

#include "archive/ziperror.h"

#include <algorithm>
#include <cstring>

namespace archive {

std::int64_t MemoryStream::read(void* buffer, std::int64_t count) {
    if (count <= 0 || m_position >= m_data.size()) {
        return 0;
    }
    const std::size_t n = std::min(static_cast<std::size_t>(count), m_data.size() - m_position);
    std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += n;
    return static_cast<std::int64_t>(n);
}

std::int64_t MemoryStream::write(const void* buffer, std::int64_t count) {
    if (count <= 0) {
        return 0;
    }
    const auto n = static_cast<std::size_t>(count);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (m_position == m_data.size()) {
        m_data.insert(m_data.end(), bytes, bytes + n); // appending: no zero fill first
    } else {
        if (m_position + n > m_data.size()) {
            m_data.resize(m_position + n);
        }
        std::memcpy(m_data.data() + m_position, bytes, n);
    }
    m_position += n;
    return count;
}

std::int64_t MemoryStream::seek(std::int64_t offset, Origin origin) {
    const std::int64_t base = origin == Origin::Begin ? 0
                              : origin == Origin::Current
                                  ? static_cast<std::int64_t>(m_position)
                                  : static_cast<std::int64_t>(m_data.size());
    const std::int64_t target = base + offset;
    if (target < 0) {
        throw ZipError(QStringLiteral("Seek before the start of the data"));
    }
    m_position = static_cast<std::size_t>(target);
    return target;
}

void MemoryStream::clear() {
    std::vector<std::uint8_t>().swap(m_data);
    m_position = 0;
}

} // namespace archive
