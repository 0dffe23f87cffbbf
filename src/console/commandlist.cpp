#include "console/commandlist.h"

#include "platform/textdecoding.h"
#include "settings/languagetable.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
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
    Loaded result;
    const QFileInfo info(path);
    if (!info.exists()) {
        return result;
    }
    if (info.isDir()) {
        result.status = Status::Unreadable;
        result.error = EISDIR;
        return result;
    }
    if (info.size() > limit) {
        result.status = Status::TooLarge;
        return result;
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = Status::Unreadable;
        result.error = errno != 0 ? errno : EIO;
        return result;
    }
    // The file may have grown since it was measured.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        result.status = Status::TooLarge;
        return result;
    }
    return fromBytes(bytes, sorted);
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
