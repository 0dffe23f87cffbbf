#include "panels/wildcardmask.h"
#include "platform/textdecoding.h"

#include <QFile>

namespace {

// Lower-cases ASCII letters; other bytes compare as they are, which keeps matching fast and
// exact for multi-byte characters. Non-ASCII case folding is done on the decoded name below.
inline char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool matchFrom(const char* p, const char* s) {
    const char* starP = nullptr;
    const char* starS = nullptr;
    while (*s) {
        if (*p == '*') {
            starP = ++p;
            starS = s;
        } else if (*p == '?' || (*p && foldAscii(*p) == foldAscii(*s))) {
            if (*p == '?') {
                // "?" is one character, not one byte.
                ++s;
                while ((static_cast<unsigned char>(*s) & 0xC0) == 0x80) {
                    ++s;
                }
            } else {
                ++s;
            }
            ++p;
        } else if (starP) {
            p = starP;
            s = ++starS;
        } else {
            return false;
        }
    }
    while (*p == '*') {
        ++p;
    }
    return *p == '\0';
}

} // namespace

WildcardMask::WildcardMask(const QString& mask) {
    const QString m = mask.trimmed();
    all_ = m.isEmpty() || m == QLatin1String("*") || m == QLatin1String("*.*");
    pattern_ = m.toCaseFolded().toUtf8();
}

bool WildcardMask::matches(const char* name) const {
    if (all_) {
        return true;
    }
    if (matchFrom(pattern_.constData(), name)) {
        return true;
    }
    // Names with non-ASCII letters: compare the case-folded texts.
    for (const char* c = name; *c; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80) {
            const QByteArray folded = platform::fileNameFromBytes(name).toCaseFolded().toUtf8();
            return matchFrom(pattern_.constData(), folded.constData());
        }
    }
    return false;
}
