#include "checksum/checksumlist.h"

#include "checksum/checksumtype.h"

#include <QList>
#include <array>
#include <utility>

namespace checksum {

namespace {

using crypto::DigestType;

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The digest of a given length when nothing else tells.
std::optional<DigestType> typeOfLength(qsizetype length) {
    switch (length) {
    case 32:
        return DigestType::MD5;
    case 40:
        return DigestType::SHA1;
    case 56:
        return DigestType::SHA224;
    case 64:
        return DigestType::SHA256;
    case 96:
        return DigestType::SHA384;
    case 128:
        return DigestType::SHA512;
    default:
        return std::nullopt;
    }
}

// The digests that coreutils has a tool of, by the tool's tag ("SHA256 (name) = ...").
const std::array<std::pair<const char*, DigestType>, 6>& toolDigests() {
    static const std::array<std::pair<const char*, DigestType>, 6> tools = {{
        {"MD5", DigestType::MD5},
        {"SHA1", DigestType::SHA1},
        {"SHA224", DigestType::SHA224},
        {"SHA256", DigestType::SHA256},
        {"SHA384", DigestType::SHA384},
        {"SHA512", DigestType::SHA512},
    }};
    return tools;
}

std::optional<DigestType> typeOfTag(const QByteArray& tag) {
    for (const auto& [name, type] : toolDigests()) {
        if (tag == name) {
            return type;
        }
    }
    return std::nullopt;
}

// Undoes coreutils' escapes: "\\" and "\n" (and "\r" of newer versions). Nothing for a
// backslash before anything else.
std::optional<QByteArray> unescaped(const QByteArray& name) {
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            out += name[i];
            continue;
        }
        if (++i >= name.size()) {
            return std::nullopt;
        }
        switch (name[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// "SHA256 (name) = digest"
bool parseTagged(const QByteArray& line, ChecksumEntry& entry, QByteArray& tag) {
    const qsizetype open = line.indexOf(" (");
    const qsizetype close = line.lastIndexOf(") = ");
    if (open <= 0 || close < open + 2) {
        return false;
    }
    tag = line.left(open);
    entry.name = line.mid(open + 2, close - open - 2);
    entry.digest = line.mid(close + 4);
    return true;
}

// "digest  name", "digest *name", and "digest name".
bool parseGnu(const QByteArray& line, ChecksumEntry& entry) {
    qsizetype hex = 0;
    while (hex < line.size() && isHex(line[hex])) {
        ++hex;
    }
    if (hex == 0 || hex + 1 >= line.size() || line[hex] != ' ') {
        return false;
    }
    qsizetype name = hex + 1;
    if (line[name] == ' ' || line[name] == '*') {
        ++name;
    }
    entry.digest = line.left(hex);
    entry.name = line.mid(name);
    return true;
}

} // namespace

std::optional<DigestType> ChecksumList::typeOfName(const QString& listName) {
    const QString name = listName.section(QLatin1Char('/'), -1).toLower();
    for (const ChecksumType& type : checksumTypes()) {
        if (name.endsWith(QLatin1String(type.extension)) &&
            name.size() > qsizetype(qstrlen(type.extension))) {
            return type.digest;
        }
    }
    for (const auto& [tag, type] : toolDigests()) {
        const QString tool = QString::fromLatin1(tag).toLower();
        if (name == tool + QStringLiteral("sums") ||
            name.endsWith(QLatin1Char('.') + tool + QStringLiteral("sum")) ||
            name.endsWith(QLatin1Char('.') + tool + QStringLiteral("sums"))) {
            return type;
        }
    }
    return std::nullopt;
}

ChecksumList ChecksumList::parse(const QByteArray& text, const QString& listName) {
    ChecksumList list;
    const std::optional<DigestType> named = typeOfName(listName);
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty() || line.startsWith('#')) {
            continue;
        }
        const bool escaped = line.startsWith('\\');
        if (escaped) {
            line.remove(0, 1);
        }
        ChecksumEntry entry;
        QByteArray tag;
        const bool understood = line.contains(" (") && !isHex(line[0])
                                    ? parseTagged(line, entry, tag)
                                    : parseGnu(line, entry);
        std::optional<DigestType> type;
        if (understood && !entry.name.isEmpty() &&
            std::all_of(entry.digest.begin(), entry.digest.end(), isHex)) {
            if (!tag.isEmpty()) {
                type = typeOfTag(tag);
            } else if (named && qsizetype(crypto::digestSize(*named)) * 2 == entry.digest.size()) {
                type = named;
            } else if (!named) {
                type = typeOfLength(entry.digest.size());
            }
        }
        if (type && qsizetype(crypto::digestSize(*type)) * 2 != entry.digest.size()) {
            type.reset();
        }
        std::optional<QByteArray> name =
            type ? std::optional<QByteArray>(entry.name) : std::nullopt;
        if (name && escaped) {
            name = unescaped(entry.name);
        }
        if (!name) {
            ++list.notUnderstood;
            continue;
        }
        entry.name = *name;
        entry.digest = entry.digest.toLower();
        entry.type = *type;
        list.entries.push_back(std::move(entry));
    }
    return list;
}

} // namespace checksum
