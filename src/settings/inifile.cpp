#include "settings/inifile.h"

#include "platform/ownfile.h"
#include "platform/textdecoding.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Only blanks and tabs: other white space (a no-break space, say) belongs to the text.
QStringView trimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t')) {
        ++begin;
    }
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t')) {
        --end;
    }
    return text.mid(begin, end - begin);
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

void appendHex(QString& out, unsigned value, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += QLatin1Char(hex[(value >> shift) & 0xF]);
    }
}

QString escape(const QString& text, bool key) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (c.isSurrogate()) {
            // A lone surrogate has no UTF-8 form; keep its code unit.
            out += QLatin1String("%u");
            appendHex(out, u, 4);
            continue;
        }
        const bool edgeBlank = u == u' ' && (i == 0 || i == n - 1);
        const bool keySyntax =
            key && (u == u'=' || u == u'[' || u == u']' || u == u';' || u == u'#');
        if (u == u'%' || u < 0x20 || u == 0x7F || edgeBlank || keySyntax) {
            out += QLatin1Char('%');
            appendHex(out, u, 2);
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

QString IniFile::escapeKey(const QString& text) {
    return escape(text, true);
}

QString IniFile::escapeValue(const QString& text) {
    return escape(text, false);
}

QString IniFile::unescape(const QString& text) {
    if (!text.contains(u'%')) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] != u'%') {
            out += text[i++];
            continue;
        }
        if (i + 5 < n && text[i + 1] == u'u') {
            int value = 0;
            bool valid = true;
            for (int k = 2; k < 6; ++k) {
                const int h = hexValue(text[i + k]);
                valid = valid && h >= 0;
                value = value * 16 + std::max(h, 0);
            }
            if (valid) {
                out += QChar(char16_t(value));
                i += 6;
                continue;
            }
        }
        // A run of %XX escapes is one UTF-8 byte sequence.
        QByteArray bytes;
        while (i + 2 < n && text[i] == u'%' && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
            bytes += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 3;
        }
        if (bytes.isEmpty()) {
            out += text[i++]; // a lone "%" from a hand edit stays as it is
        } else {
            out += QString::fromUtf8(bytes);
        }
    }
    return out;
}

IniFile::LoadStatus IniFile::load(const QString& path) {
    path_ = path;
    sections_.clear();
    modified_ = false;
    // A folder, a pipe or a device at the path is no configuration file; beyond the bound
    // the rest is ignored as garbage.
    const platform::OwnFile::Result read = platform::OwnFile::read(path, MaxFileSize);
    using Status = platform::OwnFile::Status;
    if (read.status == Status::Missing) {
        return LoadStatus::Missing;
    }
    if (read.status != Status::Read && read.status != Status::TooLarge) {
        return LoadStatus::Unreadable;
    }
    parse(read.bytes);
    modified_ = false;
    return LoadStatus::Loaded;
}

void IniFile::parse(const QByteArray& bytes) {
    sections_.clear();
    modified_ = true;

    // Lines are decoded one by one, so one line in another encoding does not spoil the rest;
    // a UTF-16 file has to be decoded as a whole.
    QStringList lines;
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (utf16) {
        const QString text = platform::decodeText(bytes);
        for (const QStringView line : QStringView(text).tokenize(u'\n')) {
            for (const QStringView part : line.tokenize(u'\r')) {
                lines.append(part.toString());
            }
        }
    } else {
        const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        qsizetype lineStart = start;
        for (qsizetype i = start; i <= bytes.size(); ++i) {
            if (i == bytes.size() || bytes[i] == '\n' || bytes[i] == '\r') {
                if (i > lineStart) {
                    lines.append(platform::decodeText(bytes.mid(lineStart, i - lineStart)));
                }
                lineStart = i + 1;
            }
        }
    }

    Section* current = nullptr;
    for (const QString& rawLine : lines) {
        const QStringView line = trimBlanks(rawLine);
        if (line.isEmpty() || line[0] == u';' || line[0] == u'#') {
            continue;
        }
        if (line[0] == u'[') {
            const qsizetype close = line.lastIndexOf(u']');
            const QStringView name = close > 0 ? line.mid(1, close - 1) : line.mid(1);
            current = &sectionFor(unescape(trimBlanks(name).toString()));
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (current == nullptr || equals <= 0) {
            continue;
        }
        const QString key = unescape(trimBlanks(line.left(equals)).toString());
        if (key.isEmpty()) {
            continue;
        }
        current->entries.push_back({key, unescape(trimBlanks(line.mid(equals + 1)).toString())});
    }
}

QByteArray IniFile::serialize() const {
    QString text;
    bool first = true;
    for (const Section& section : sections_) {
        if (!first) {
            text += u'\n';
        }
        first = false;
        text += u'[' + escapeKey(section.name) + QLatin1String("]\n");
        for (const Entry& entry : section.entries) {
            text += escapeKey(entry.key) + u'=' + escapeValue(entry.value) + u'\n';
        }
    }
    return text.toUtf8();
}

bool IniFile::flush(QString* error) {
    if (!modified_) {
        return true;
    }
    if (path_.isEmpty()) {
        if (error != nullptr) {
            *error = QStringLiteral("No file name");
        }
        return false;
    }
    QString target;
    if (const QString refusal = platform::OwnFile::writeTarget(path_, &target);
        !refusal.isEmpty()) {
        // Someone put a device, a pipe or a folder there (a link to /dev/null is a common
        // way to keep a program from saving): nothing is written over or through it.
        std::fputs(QStringLiteral("tandrel: %1: %2; not written\n")
                       .arg(path_, refusal)
                       .toLocal8Bit()
                       .constData(),
                   stderr);
        modified_ = false;
        return true;
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(serialize()) < 0 || !file.commit()) {
        if (error != nullptr) {
            *error = file.errorString();
        }
        return false;
    }
    modified_ = false;
    return true;
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    for (const Section& section : sections_) {
        if (sameName(section.name, name)) {
            return &section;
        }
    }
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name) {
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

IniFile::Section& IniFile::sectionFor(const QString& name) {
    if (Section* section = findSection(name)) {
        return *section;
    }
    sections_.push_back({name, {}});
    return sections_.back();
}

const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (s == nullptr) {
        return nullptr;
    }
    for (const Entry& entry : s->entries) {
        if (sameName(entry.key, key)) {
            return &entry;
        }
    }
    return nullptr;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& fallback) const {
    const Entry* entry = findEntry(section, key);
    return entry != nullptr ? entry->value : fallback;
}

int IniFile::readInt(const QString& section, const QString& key, int fallback) const {
    const Entry* entry = findEntry(section, key);
    if (entry == nullptr) {
        return fallback;
    }
    bool ok = false;
    const int value = trimBlanks(entry->value).toInt(&ok, 10);
    return ok ? value : fallback;
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const {
    return readInt(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    Section& s = sectionFor(section);
    for (Entry& entry : s.entries) {
        if (sameName(entry.key, key)) {
            if (entry.value != value) {
                entry.value = value;
                modified_ = true;
            }
            return;
        }
    }
    s.entries.push_back({key, value});
    modified_ = true;
}

void IniFile::writeInt(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::appendEntry(const QString& section, const QString& key, const QString& value) {
    sectionFor(section).entries.push_back({key, value});
    modified_ = true;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList result;
    if (const Section* s = findSection(section)) {
        result.reserve(qsizetype(s->entries.size()));
        for (const Entry& entry : s->entries) {
            result.append(entry.key);
        }
    }
    return result;
}

QStringList IniFile::sections() const {
    QStringList result;
    for (const Section& section : sections_) {
        result.append(section.name);
    }
    return result;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

void IniFile::eraseSection(const QString& section) {
    const auto removed =
        std::erase_if(sections_, [&](const Section& s) { return sameName(s.name, section); });
    if (removed > 0) {
        modified_ = true;
    }
}
