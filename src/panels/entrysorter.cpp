#include "panels/entrysorter.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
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
    if (column < 0 || column > 4) {
        moveParentToFront(entries);
        return;
    }
    const bool up = smallerFirst(column, flag);
    const bool plain = collationIsPlain();
    // Everything a comparison looks at, in one small record per entry: the entries themselves
    // are hundreds of bytes apart, and reading two of them per comparison was most of the
    // sort. The keys live in one buffer each (one allocation instead of one per entry); a
    // name key's first eight bytes sit in the record, so most comparisons end there. The
    // names are the key of column 0 and the tie-break of the others, so equal sizes or dates
    // always come in one order.
    struct Item {
        std::uint64_t namePrefix; // the name key's first bytes, big end first, zero-padded
        double number;            // size, date or attributes
        std::uint32_t nameStart, nameLength, extensionStart, extensionLength;
        std::uint32_t index;
        bool dir;
    };
    std::string names;
    std::string extensions;
    names.reserve(n * (plain ? 24 : 64)); // growing by doubling copies the keys again
    if (column == 1) {
        extensions.reserve(n * (plain ? 8 : 32));
    }
    std::vector<Item> items(n);
    for (size_t i = 0; i < n; ++i) {
        const TFileEntry& e = entries[i];
        Item& item = items[i];
        item.index = std::uint32_t(i);
        item.dir = foldersFirst && e.IsDir;
        item.nameStart = std::uint32_t(names.size());
        appendKey(names, sortName(e.RealName), plain);
        item.nameLength = std::uint32_t(names.size() - item.nameStart);
        item.namePrefix = 0;
        for (std::uint32_t k = 0; k < 8 && k < item.nameLength; ++k) {
            item.namePrefix |= std::uint64_t(std::uint8_t(names[item.nameStart + k]))
                               << (56 - 8 * k);
        }
        if (column == 1) {
            item.extensionStart = std::uint32_t(extensions.size());
            appendKey(extensions, e.extension(), plain);
            item.extensionLength = std::uint32_t(extensions.size() - item.extensionStart);
        }
        item.number = column == 2 ? e.size : column == 3 ? double(e.date_tim) : double(e.attr);
    }
    // Names equal but for case ("Docs", "docs") still get one order.
    auto byName = [&](const Item& x, const Item& y) {
        if (x.namePrefix != y.namePrefix) {
            return x.namePrefix < y.namePrefix ? -1 : 1;
        }
        int c = 0;
        if (x.nameLength <= 8 || y.nameLength <= 8) {
            // Keys hold no zero byte, so equal prefixes mean equal keys up to the shorter one.
            c = threeWay(x.nameLength, y.nameLength);
        } else {
            c = std::string_view(names.data() + x.nameStart + 8, x.nameLength - 8)
                    .compare(std::string_view(names.data() + y.nameStart + 8, y.nameLength - 8));
        }
        return c != 0 ? c : threeWay(entries[x.index].RealName, entries[y.index].RealName);
    };
    std::sort(items.begin(), items.end(), [&](const Item& x, const Item& y) {
        if (x.dir != y.dir) {
            return x.dir;
        }
        int c = 0;
        switch (column) {
        case 0:
            c = byName(x, y);
            return up ? c < 0 : c > 0;
        case 1:
            c = std::string_view(extensions.data() + x.extensionStart, x.extensionLength)
                    .compare(
                        std::string_view(extensions.data() + y.extensionStart, y.extensionLength));
            break;
        default:
            c = threeWay(x.number, y.number);
            break;
        }
        if (c != 0) {
            return up ? c < 0 : c > 0;
        }
        return byName(x, y) < 0;
    });
    std::vector<std::uint32_t> order(n);
    for (size_t i = 0; i < n; ++i) {
        order[i] = items[i].index;
    }
    items = {};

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
