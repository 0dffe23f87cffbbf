#include "entrysorter.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <numeric>

namespace {

QString sortName(const QString& realName) {
    const int cut =
        std::max(realName.lastIndexOf(QLatin1Char('/')), realName.lastIndexOf(QLatin1Char(':')));
    return cut < 0 ? realName : realName.mid(cut + 1);
}

bool collationIsPlain() {
    const char* name = std::setlocale(LC_COLLATE, nullptr);
    return !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

std::string keyOf(const QString& text, bool plain) {
    const QByteArray folded = text.toCaseFolded().toUtf8();
    if (plain) {
        return std::string(folded.constData(), size_t(folded.size()));
    }
    std::string key(size_t(folded.size()) * 4 + 16, '\0');
    size_t n = std::strxfrm(key.data(), folded.constData(), key.size());
    if (n >= key.size()) {
        key.resize(n + 1);
        n = std::strxfrm(key.data(), folded.constData(), key.size());
    }
    key.resize(n);
    return key;
}

template <typename T> int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

bool EntrySorter::smallerFirst(int column, bool flag) {
    switch (column) {
    case 0:
    case 2:
    case 3:
        return !flag;
    default:
        return flag;
    }
}

std::string EntrySorter::collationKey(const QString& text) {
    return keyOf(text, collationIsPlain());
}

int EntrySorter::compare(const TFileEntry& a, const TFileEntry& b, int column, bool flag,
                         bool foldersFirst) {
    if (foldersFirst && a.IsDir != b.IsDir) {
        return a.IsDir ? -1 : 1;
    }
    int r = 0;
    switch (column) {
    case 0:
        r = threeWay(collationKey(sortName(a.RealName)), collationKey(sortName(b.RealName)));
        break;
    case 1:
        r = threeWay(collationKey(a.kit), collationKey(b.kit));
        break;
    case 2:
        r = threeWay(a.size, b.size);
        break;
    case 3:
        r = threeWay(a.date_tim, b.date_tim);
        break;
    case 4:
        r = threeWay(a.attr, b.attr);
        break;
    default:
        return 0;
    }
    return smallerFirst(column, flag) ? r : -r;
}

void EntrySorter::sort(std::vector<TFileEntry>& entries, int column, bool flag, bool foldersFirst) {
    const size_t n = entries.size();
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    const bool up = smallerFirst(column, flag);
    auto dirFirst = [&](std::uint32_t x, std::uint32_t y, int& out) {
        if (foldersFirst && entries[x].IsDir != entries[y].IsDir) {
            out = entries[x].IsDir ? -1 : 1;
            return true;
        }
        return false;
    };

    if (column == 0 || column == 1) {
        const bool plain = collationIsPlain();
        std::vector<std::string> keys(n);
        for (size_t i = 0; i < n; ++i) {
            keys[i] = keyOf(column == 0 ? sortName(entries[i].RealName) : entries[i].kit, plain);
        }
        std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
            int d;
            if (dirFirst(x, y, d)) {
                return d < 0;
            }
            const int c = keys[x].compare(keys[y]);
            return up ? c < 0 : c > 0;
        });
    } else if (column >= 2 && column <= 4) {
        std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
            int d;
            if (dirFirst(x, y, d)) {
                return d < 0;
            }
            const TFileEntry& a = entries[x];
            const TFileEntry& b = entries[y];
            const int c = column == 2   ? threeWay(a.size, b.size)
                          : column == 3 ? threeWay(a.date_tim, b.date_tim)
                                        : threeWay(a.attr, b.attr);
            return up ? c < 0 : c > 0;
        });
    }

    std::vector<TFileEntry> sorted;
    sorted.reserve(n);
    for (std::uint32_t i : order) {
        sorted.push_back(std::move(entries[i]));
    }
    entries.swap(sorted);
    moveParentToFront(entries);
}

void EntrySorter::moveParentToFront(std::vector<TFileEntry>& entries) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [](const TFileEntry& e) { return e.isParent(); });
    if (it != entries.end() && it != entries.begin()) {
        std::rotate(entries.begin(), it, it + 1);
    }
}
