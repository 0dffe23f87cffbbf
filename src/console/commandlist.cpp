#include "console/commandlist.h"

#include "platform/ownfile.h"
#include "platform/textdecoding.h"
#include "settings/languagetable.h"

#include <QCollator>
#include <algorithm>
#include <cerrno>

namespace console {

namespace {

// Binary files hold control characters that no line of a list has.
bool looksLikeText(const QString& text) {
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
               c != QLatin1Char('\r') && c != QLatin1Char('\f');
    });
}

} // namespace

CommandList::Loaded CommandList::load(const QString& path, qint64 limit, bool sorted) {
    using platform::OwnFile;
    const OwnFile::Result read = OwnFile::read(path, limit);
    Loaded result;
    result.error = read.error;
    switch (read.status) {
    case OwnFile::Status::Read:
        return fromBytes(read.bytes, sorted);
    case OwnFile::Status::Missing:
        result.status = Status::Missing;
        return result;
    case OwnFile::Status::TooLarge:
        result.status = Status::TooLarge;
        return result;
    case OwnFile::Status::NotRegular:
        result.status = Status::NotRegular;
        return result;
    case OwnFile::Status::Unreadable:
        break;
    }
    result.status = Status::Unreadable;
    return result;
}

CommandList::Loaded CommandList::fromBytes(const QByteArray& bytes, bool sorted) {
    Loaded result;
    const QString text = platform::decodeText(bytes);
    if (!looksLikeText(text)) {
        result.status = Status::NotText;
        return result;
    }
    for (const QString& line : LanguageTable::splitLines(text)) {
        if (!line.trimmed().isEmpty()) {
            result.lines.append(line);
        }
    }
    if (sorted) {
        sort(result.lines);
    }
    result.status = Status::Loaded;
    return result;
}

void CommandList::sort(QStringList& lines) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lines.begin(), lines.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
}

QString CommandList::commandOf(const QString& line) {
    const qsizetype bracket = line.indexOf(QLatin1Char('['));
    if (bracket <= 0) {
        return line;
    }
    return line.left(bracket - 1);
}

QStringList CommandList::filter(const QStringList& lines, const QString& filterText) {
    if (filterText.isEmpty()) {
        return lines;
    }
    QString wanted = filterText;
    if (wanted.size() > 1 && wanted.startsWith(QLatin1Char('*'))) {
        wanted.remove(0, 1);
    }
    QStringList shown;
    for (const QString& line : lines) {
        if (line.contains(wanted, Qt::CaseInsensitive)) {
            shown.append(line);
        }
    }
    return shown;
}

} // namespace console
