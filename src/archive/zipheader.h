#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <ctime>
#include <optional>

namespace archive {

// Bits of the general purpose flag.
namespace zipflag {
constexpr std::uint16_t Encrypted = 0x0001;
constexpr std::uint16_t DataDescriptor = 0x0008;
constexpr std::uint16_t StrongEncryption = 0x0040;
constexpr std::uint16_t Utf8Name = 0x0800;
} // namespace zipflag

namespace zipmethod {
constexpr std::uint16_t Stored = 0;
constexpr std::uint16_t Deflate = 8;
constexpr std::uint16_t Aes = 99; // WinZip's AES encryption, which wraps the real method
} // namespace zipmethod

// Host systems of the "version made by" field that matter here.
namespace ziphost {
constexpr int MsDos = 0;
constexpr int Unix = 3;
constexpr int OsHpfs = 6;
constexpr int Ntfs = 10;
constexpr int Vfat = 14;
constexpr int Darwin = 19;
} // namespace ziphost

// One entry of an archive as its central directory record describes it. Sizes and the offset
// are the real values, whether the archive stores them in the record or in a Zip64 field.
struct ZipHeader {
    std::uint16_t madeByVersion = 0;
    std::uint16_t requiredVersion = 0;
    std::uint16_t flag = 0;
    std::uint16_t compressionMethod = 0;
    std::uint16_t modifiedTime = 0; // MS-DOS time
    std::uint16_t modifiedDate = 0; // MS-DOS date
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint32_t diskNumberStart = 0;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::uint64_t localHeaderOffset = 0;
    QByteArray fileName; // as stored
    QByteArray extraField;
    QByteArray fileComment;

    int hostSystem() const { return madeByVersion >> 8; }
    // Unix mode bits (type and permissions) when the archive was made on a Unix-like system.
    std::uint32_t unixMode() const;
    bool isSymbolicLink() const;
    // Modification time: the extended timestamp when present, else the MS-DOS date and time
    // taken as local time.
    std::time_t modified() const;
};

// The data of the first block with that id in an extra field, if there is one.
std::optional<QByteArrayView> findExtraBlock(QByteArrayView extra, std::uint16_t id);

// MS-DOS date and time (local time, 2-second steps, 1980-2107) of a point in time.
void toDosDateTime(std::time_t time, std::uint16_t& dosDate, std::uint16_t& dosTime);
std::time_t fromDosDateTime(std::uint16_t dosDate, std::uint16_t dosTime);

// Little-endian reading and writing of the record fields.
inline std::uint16_t get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint64_t get64(const unsigned char* p) {
    return get32(p) | static_cast<std::uint64_t>(get32(p + 4)) << 32;
}
inline void put16(QByteArray& out, std::uint16_t v) {
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>(v >> 8));
}
inline void put32(QByteArray& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}
inline void put64(QByteArray& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v & 0xffffffffu));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

} // namespace archive
