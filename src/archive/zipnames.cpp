#include "archive/zipnames.h"

#include "platform/textdecoding.h"

#include <QList>
#include <zlib.h>

namespace archive {

namespace {

constexpr std::uint16_t unicodePathId = 0x7075;

// Code page 437, bytes 0x80-0xFF.
constexpr char16_t cp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

QByteArray fromCp437(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b < 0x80 ? QChar(b) : QChar(cp437High[b - 0x80]));
    }
    return text.toUtf8();
}

QByteArray pathName(const ZipHeader& header) {
    QByteArray name = entryNativeName(header);
    if (usesBackslashes(header)) {
        name.replace('\\', '/');
    }
    return name;
}

} // namespace

bool usesBackslashes(const ZipHeader& header) {
    switch (header.hostSystem()) {
    case ziphost::MsDos:
    case ziphost::OsHpfs:
    case ziphost::Ntfs:
    case ziphost::Vfat:
        return true;
    default:
        return false;
    }
}

bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
            cp = cp << 6 | (p[i + k] & 0x3F);
        }
        constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

QByteArray entryNativeName(const ZipHeader& header) {
    if (const auto block = findExtraBlock(header.extraField, unicodePathId)) {
        const auto* p = reinterpret_cast<const unsigned char*>(block->data());
        if (block->size() > 5 && p[0] == 1) {
            const uLong stored =
                crc32(0, reinterpret_cast<const Bytef*>(header.fileName.constData()),
                      static_cast<uInt>(header.fileName.size()));
            const QByteArrayView unicode = block->sliced(5);
            if (get32(p + 1) == stored && isValidUtf8(unicode)) {
                return unicode.toByteArray();
            }
        }
    }
    if (isValidUtf8(header.fileName)) {
        return header.fileName;
    }
    // Zip tools on Unix store the file system's bytes as they are; reading them as code page
    // 437 would turn "x\xff" into "x\u00a0", the name of another file.
    if (!(header.flag & zipflag::Utf8Name) &&
        (header.hostSystem() == ziphost::Unix || header.hostSystem() == ziphost::Darwin)) {
        return header.fileName;
    }
    return fromCp437(header.fileName);
}

QString entryDisplayName(const ZipHeader& header) {
    return platform::fileNameFromBytes(entryNativeName(header));
}

QByteArray unicodePathField(const QByteArray& storedName, std::uint16_t flag) {
    QByteArray block;
    if (!(flag & zipflag::Utf8Name)) {
        return block;
    }
    put16(block, unicodePathId);
    put16(block, static_cast<std::uint16_t>(5 + storedName.size()));
    block.append(char(1));
    put32(block, static_cast<std::uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(storedName.constData()),
                           static_cast<uInt>(storedName.size()))));
    block += storedName;
    return block;
}

QByteArray encodeEntryName(const QByteArray& nativeName, std::uint16_t& flag) {
    bool ascii = true;
    for (const char c : nativeName) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii && isValidUtf8(nativeName)) {
        flag |= zipflag::Utf8Name;
    }
    return nativeName;
}

std::optional<std::vector<QByteArray>> entryPathComponents(const ZipHeader& header) {
    const QByteArray name = pathName(header);
    if (name.isEmpty() || name.startsWith('/') || name.contains('\0')) {
        return std::nullopt;
    }
    std::vector<QByteArray> parts;
    for (const QByteArray& part : name.split('/')) {
        if (part.isEmpty() || part == ".") {
            continue;
        }
        if (part == "..") {
            return std::nullopt;
        }
        parts.push_back(part);
    }
    return parts;
}

bool isFolderEntry(const ZipHeader& header) {
    return pathName(header).endsWith('/');
}

} // namespace archive
