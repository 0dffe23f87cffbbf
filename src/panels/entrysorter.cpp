#include "panels/entrysorter.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <numeric>
#include <string_view>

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

// Appends the collation key of text to out.
void appendKey(std::string& out, QStringView text, bool plain) {
    if (plain) {
        // Byte order of the case-folded UTF-8; plain ASCII without a detour through QString.
        const std::size_t start = out.size();
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x80) {
                out.resize(start);
                const QByteArray folded = text.toString().toCaseFolded().toUtf8();
                out.append(folded.constData(), size_t(folded.size()));
                return;
            }
            out.push_back(char(u >= 'A' && u <= 'Z' ? u + 32 : u));
        }
        return;
    }
    const QByteArray folded = text.toString().toCaseFolded().toUtf8();
    const std::size_t start = out.size();
    out.resize(start + size_t(folded.size()) * 4 + 16);
    size_t n = std::strxfrm(out.data() + start, folded.constData(), out.size() - start);
    if (n >= out.size() - start) {
        out.resize(start + n + 1);
        n = std::strxfrm(out.data() + start, folded.constData(), n + 1);
    }
    out.resize(start + n);
}

std::string keyOf(QStringView text, bool plain) {
    std::string key;
    appendKey(key, text, plain);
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
        r = threeWay(keyOf(sortName(a.RealName), collationIsPlain()),
                     keyOf(sortName(b.RealName), collationIsPlain()));
        break;
    case 1:
        r = threeWay(collationKey(a.extension()), collationKey(b.extension()));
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
    if (column == 0 && r == 0) {
        r = threeWay(a.RealName, b.RealName);
    }
    if (r != 0) {
        return smallerFirst(column, flag) ? r : -r;
    }
    // Equal keys: by name, A to Z, whichever way the column runs.
    r = threeWay(keyOf(sortName(a.RealName), collationIsPlain()),
                 keyOf(sortName(b.RealName), collationIsPlain()));
    return r != 0 ? r : threeWay(a.RealName, b.RealName);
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

    if (column < 0 || column > 4) {
        moveParentToFront(entries);
        return;
    }
    const bool plain = collationIsPlain();
    // All keys in one buffer: one allocation instead of one per entry. The names are the key of
    // column 0 and the tie-break of the others, so equal sizes or dates always come in one
    // order.
    struct Keys {
        std::string arena;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
        std::string_view operator()(std::uint32_t i) const {
            return std::string_view(arena.data() + spans[i].first, spans[i].second);
        }
    };
    auto buildKeys = [&](bool names) {
        Keys keys;
        keys.arena.reserve(n * (plain ? 24 : 64)); // growing by doubling copies the keys again
        keys.spans.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const std::size_t start = keys.arena.size();
            appendKey(keys.arena,
                      names ? sortName(entries[i].RealName) : QStringView(entries[i].extension()),
                      plain);
            keys.spans[i] = {std::uint32_t(start), std::uint32_t(keys.arena.size() - start)};
        }
        return keys;
    };
    const Keys names = buildKeys(true);
    const Keys extensions = column == 1 ? buildKeys(false) : Keys{};
    // Names equal but for case ("Docs", "docs") still get one order.
    auto byName = [&](std::uint32_t x, std::uint32_t y) {
        const int c = names(x).compare(names(y));
        return c != 0 ? c : threeWay(entries[x].RealName, entries[y].RealName);
    };
    std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
        int d;
        if (dirFirst(x, y, d)) {
            return d < 0;
        }
        const TFileEntry& a = entries[x];
        const TFileEntry& b = entries[y];
        int c = 0;
        switch (column) {
        case 0:
            c = byName(x, y);
            return up ? c < 0 : c > 0;
        case 1:
            c = extensions(x).compare(extensions(y));
            break;
        case 2:
            c = threeWay(a.size, b.size);
            break;
        case 3:
            c = threeWay(a.date_tim, b.date_tim);
            break;
        default:
            c = threeWay(a.attr, b.attr);
            break;
        }
        if (c != 0) {
            return up ? c < 0 : c > 0;
        }
        return byName(x, y) < 0;
    });

    // Apply the order in place, one cycle at a time, so no second list is needed.
    for (std::uint32_t start = 0; start < n; ++start) {
        if (order[start] == start) {
            continue;
        }
        TFileEntry held = std::move(entries[start]);
        std::uint32_t at = start;
        while (order[at] != start) {
            const std::uint32_t from = order[at];
            entries[at] = std::move(entries[from]);
            order[at] = at;
            at = from;
        }
        entries[at] = std::move(held);
        order[at] = at;
    }
    moveParentToFront(entries);
}

void EntrySorter::moveParentToFront(std::vector<TFileEntry>& entries) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [](const TFileEntry& e) { return e.isParent(); });
    if (it != entries.end() && it != entries.begin()) {
        std::rotate(entries.begin(), it, it + 1);
    }
}
