#include "archive/zipheader.h"

#include <sys/stat.h>

namespace archive {

namespace {

constexpr std::uint16_t extendedTimestampId = 0x5455;

} // namespace

std::uint32_t ZipHeader::unixMode() const {
    const int host = hostSystem();
    return host == ziphost::Unix || host == ziphost::Darwin ? externalAttributes >> 16 : 0;
}

bool ZipHeader::isSymbolicLink() const {
    return S_ISLNK(unixMode());
}

std::time_t ZipHeader::modified() const {
    if (const auto block = findExtraBlock(extraField, extendedTimestampId)) {
        const auto* p = reinterpret_cast<const unsigned char*>(block->data());
        if (block->size() >= 5 && (p[0] & 1)) {
            return static_cast<std::int32_t>(get32(p + 1));
        }
    }
    return fromDosDateTime(modifiedDate, modifiedTime);
}

std::optional<QByteArrayView> findExtraBlock(QByteArrayView extra, std::uint16_t id) {
    const auto* p = reinterpret_cast<const unsigned char*>(extra.data());
    qsizetype pos = 0;
    while (pos + 4 <= extra.size()) {
        const std::uint16_t blockId = get16(p + pos);
        const std::uint16_t size = get16(p + pos + 2);
        if (pos + 4 + size > extra.size()) {
            break;
        }
        if (blockId == id) {
            return extra.sliced(pos + 4, size);
        }
        pos += 4 + size;
    }
    return std::nullopt;
}

void toDosDateTime(std::time_t time, std::uint16_t& dosDate, std::uint16_t& dosTime) {
    std::tm t{};
    localtime_r(&time, &t);
    if (t.tm_year < 80) {
        t = std::tm{};
        t.tm_year = 80;
        t.tm_mday = 1;
    } else if (t.tm_year > 207) {
        t = std::tm{};
        t.tm_year = 207;
        t.tm_mon = 11;
        t.tm_mday = 31;
        t.tm_hour = 23;
        t.tm_min = 59;
        t.tm_sec = 58;
    }
    dosDate = static_cast<std::uint16_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    dosTime = static_cast<std::uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

std::time_t fromDosDateTime(std::uint16_t dosDate, std::uint16_t dosTime) {
    std::tm t{};
    t.tm_year = (dosDate >> 9) + 80;
    t.tm_mon = ((dosDate >> 5) & 0x0f) - 1;
    t.tm_mday = dosDate & 0x1f;
    t.tm_hour = dosTime >> 11;
    t.tm_min = (dosTime >> 5) & 0x3f;
    t.tm_sec = (dosTime & 0x1f) * 2;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

} // namespace archive
