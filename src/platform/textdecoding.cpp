#include "platform/textdecoding.h"

#include <array>
#include <cstring>

namespace platform {

namespace {

// Windows-1250. The five bytes the code page leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98)
// map to the C1 control with the same value, as the system's own conversion does.
constexpr std::array<char16_t, 256> cp1250Table = [] {
    std::array<char16_t, 256> t{};
    for (int i = 0; i < 0x80; ++i) {
        t[i] = char16_t(i);
    }
    constexpr char16_t high[128] = {
        0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, //
        0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, //
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
        0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, //
        0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, //
        0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, //
        0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, //
        0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, //
        0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, //
        0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, //
        0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, //
        0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, //
        0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, //
        0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, //
        0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, //
        0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, //
    };
    for (int i = 0; i < 0x80; ++i) {
        t[0x80 + i] = high[i];
    }
    return t;
}();

// Length of the well-formed UTF-8 sequence at p (strict: no overlong forms, no surrogates,
// nothing above U+10FFFF), or 0 when the bytes there are not one.
int utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    if (c < 0x80) {
        return 1;
    }
    int length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) {
            low = 0xA0;
        } else if (c == 0xED) {
            high = 0x9F;
        }
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) {
            low = 0x90;
        } else if (c == 0xF4) {
            high = 0x8F;
        }
    } else {
        return 0;
    }
    if (end - p < length) {
        return 0;
    }
    if (p[1] < low || p[1] > high) {
        return 0;
    }
    for (int i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool isValidUtf8(const char* data, qsizetype size) {
    auto p = reinterpret_cast<const unsigned char*>(data);
    const auto end = p + size;
    while (p < end) {
        const int n = utf8SequenceLength(p, end);
        if (n == 0) {
            return false;
        }
        p += n;
    }
    return true;
}

QString decodeUtf16(const QByteArray& bytes, qsizetype start, bool bigEndian) {
    const qsizetype units = (bytes.size() - start) / 2;
    QString out(units, Qt::Uninitialized);
    auto p = reinterpret_cast<const unsigned char*>(bytes.constData()) + start;
    QChar* o = out.data();
    for (qsizetype i = 0; i < units; ++i, p += 2) {
        o[i] = QChar(bigEndian ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]));
    }
    if ((bytes.size() - start) % 2 != 0) {
        out.append(QChar::ReplacementCharacter); // a dangling half unit
    }
    return out;
}

// Bytes that are not part of valid UTF-8 in a file name become the lone low surrogates
// U+DC80..U+DCFF, which valid UTF-8 can never produce, so the name maps back exactly.
constexpr char16_t escapeBase = 0xDC00;

} // namespace

QString decodeText(const QByteArray& bytes) {
    const auto b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        return QString::fromUtf8(bytes.constData() + 3, n - 3);
    }
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        return decodeUtf16(bytes, 2, false);
    }
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        return decodeUtf16(bytes, 2, true);
    }
    if (isValidUtf8(bytes.constData(), n)) {
        return QString::fromUtf8(bytes);
    }
    return decodeCp1250(bytes);
}

QChar cp1250ToUnicode(unsigned char byte) {
    return QChar(cp1250Table[byte]);
}

QString decodeCp1250(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        o[i] = QChar(cp1250Table[static_cast<unsigned char>(bytes[i])]);
    }
    return out;
}

QString decodeConsole(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

QString fileNameFromBytes(const char* name) {
    return fileNameFromBytes(QByteArray::fromRawData(name, qsizetype(std::strlen(name))));
}

QString fileNameFromBytes(const QByteArray& name) {
    if (isValidUtf8(name.constData(), name.size())) {
        return QString::fromUtf8(name);
    }
    QString out;
    out.reserve(name.size());
    const auto begin = reinterpret_cast<const unsigned char*>(name.constData());
    const auto end = begin + name.size();
    const unsigned char* run = begin; // start of the valid bytes not yet appended
    for (const unsigned char* p = begin; p < end;) {
        const int n = utf8SequenceLength(p, end);
        if (n > 0) {
            p += n;
            continue;
        }
        out.append(QString::fromUtf8(reinterpret_cast<const char*>(run), p - run));
        out.append(QChar(char16_t(escapeBase + *p)));
        run = ++p;
    }
    out.append(QString::fromUtf8(reinterpret_cast<const char*>(run), end - run));
    return out;
}

QByteArray fileNameToBytes(const QString& name) {
    const QChar* s = name.constData();
    const qsizetype n = name.size();
    bool escaped = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i].isSurrogate()) {
            escaped = true;
            break;
        }
    }
    if (!escaped) {
        return name.toUtf8();
    }
    QByteArray out;
    out.reserve(n * 3);
    qsizetype runStart = 0;
    auto flush = [&](qsizetype upTo) {
        if (upTo > runStart) {
            out.append(QStringView(s + runStart, upTo - runStart).toUtf8());
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && s[i + 1].isLowSurrogate()) {
            ++i; // a proper pair stays in the run
            continue;
        }
        if (u >= escapeBase + 0x80 && u <= escapeBase + 0xFF) {
            flush(i);
            out.append(char(u - escapeBase));
            runStart = i + 1;
        }
    }
    flush(n);
    return out;
}

} // namespace platform
