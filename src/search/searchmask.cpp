#include "search/searchmask.h"

#include "platform/textdecoding.h"

namespace {

inline char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Skips one UTF-8 character.
inline const char* nextCharacter(const char* s, const char* end) {
    ++s;
    while (s < end && (static_cast<unsigned char>(*s) & 0xC0) == 0x80) {
        ++s;
    }
    return s;
}

// Wildcard match with one remembered "*" (linear back-off), ASCII letters folded.
bool matchFrom(const char* p, const char* pEnd, const char* s, const char* sEnd) {
    const char* starP = nullptr;
    const char* starS = nullptr;
    while (s < sEnd) {
        if (p < pEnd && *p == '*') {
            starP = ++p;
            starS = s;
        } else if (p < pEnd && *p == '?') {
            s = nextCharacter(s, sEnd);
            ++p;
        } else if (p < pEnd && foldAscii(*p) == foldAscii(*s)) {
            ++s;
            ++p;
        } else if (starP != nullptr) {
            p = starP;
            starS = nextCharacter(starS, sEnd);
            s = starS;
        } else {
            return false;
        }
    }
    while (p < pEnd && *p == '*') {
        ++p;
    }
    return p == pEnd;
}

bool isAscii(QByteArrayView bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

SearchMask::SearchMask(const QString& mask) {
    empty_ = mask.isEmpty();
    folded_ = mask.toCaseFolded().toUtf8();
}

bool SearchMask::matches(QByteArrayView name) const {
    if (empty_) {
        return false;
    }
    const char* p = folded_.constData();
    const char* pEnd = p + folded_.size();
    if (isAscii(name)) {
        return matchFrom(p, pEnd, name.data(), name.data() + name.size());
    }
    // Letters beyond ASCII: compare the case-folded texts.
    const QByteArray folded =
        platform::fileNameFromBytes(name.toByteArray()).toCaseFolded().toUtf8();
    return matchFrom(p, pEnd, folded.constData(), folded.constData() + folded.size());
}

QStringList SearchMask::split(const QString& text) {
    QStringList masks = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (masks.size() > MaxMasks) {
        masks.resize(MaxMasks);
    }
    return masks;
}
