/*
 * Turns rename options into new names. The constructor parses the name and extension masks into
 * lists of pieces and compiles the search pattern, keeping the first error it meets. newName()
 * then expands both lists for one item, joins them with a dot, applies search and replace to the
 * whole, and changes the case last. After construction the rules are only read, so the same item
 * and index give the same name.
 */
#include "fileops/renamerules.h"

#include "platform/texts.h"

#include <QDateTime>
#include <optional>

namespace {

// The positions where characters start (a surrogate pair is one character).
std::vector<qsizetype> characterStarts(const QString& text) {
    // For "a", an emoji outside the 16-bit range and "b", the starts are 0, 1 and 3. A lone
    // surrogate counts as a character of its own.
    std::vector<qsizetype> starts;
    starts.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        starts.push_back(i);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        }
    }
    return starts;
}

// A signed whole number at text[at...]; at moves past it.
bool readNumber(const QString& text, qsizetype& at, int& value) {
    const qsizetype start = at;
    if (at < text.size() && text[at] == QLatin1Char('-')) {
        ++at;
    }
    const qsizetype digits = at;
    // isDigit() also accepts digits of other scripts, hence the ASCII test.
    while (at < text.size() && text[at].isDigit() && text[at].unicode() < 128) {
        ++at;
    }
    // Six digits at most keep the value well inside an int. On failure at is back where it was and
    // value is untouched.
    if (at == digits || at - digits > 6) {
        at = start;
        return false;
    }
    value = text.mid(start, at - start).toInt();
    return true;
}

QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

RenameRules::RenameRules(const RenameOptions& options) : options_(options) {
    name_ = parse(options.nameMask);
    if (error_.isEmpty()) {
        extension_ = parse(options.extensionMask);
    }
    // An empty search leaves the pattern unset; replaced() returns before using it in that case.
    if (error_.isEmpty() && options.regex && !options.search.isEmpty()) {
        pattern_.setPattern(options.search);
        pattern_.setPatternOptions(options.caseSensitive
                                       ? QRegularExpression::NoPatternOption
                                       : QRegularExpression::CaseInsensitiveOption);
        if (!pattern_.isValid()) {
            error_ = platform::Texts::current()
                         .text("The regular expression is not valid: %1")
                         .arg(pattern_.errorString());
        }
    }
}

std::vector<RenameRules::Piece> RenameRules::parse(const QString& mask) {
    std::vector<Piece> pieces;
    QString text;
    // Literal text gathers in text until a placeholder or the end of the mask turns it into one
    // piece.
    const auto flush = [&] {
        if (!text.isEmpty()) {
            Piece piece;
            piece.text = text;
            pieces.push_back(piece);
            text.clear();
        }
    };
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        // A doubled bracket stands for itself and must be tested before the placeholder: "[[N]]"
        // gives the plain text "[N]". A single "]" outside a placeholder is plain text as well.
        if ((c == QLatin1Char('[') || c == QLatin1Char(']')) && i + 1 < mask.size() &&
            mask[i + 1] == c) {
            text += c;
            ++i;
            continue;
        }
        if (c != QLatin1Char('[')) {
            text += c;
            continue;
        }
        const qsizetype close = mask.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) {
            error_ =
                platform::Texts::current().text("The mask has a [ without its ]: %1").arg(mask);
            return {};
        }
        // The text before the placeholder has to become a piece first, or the two would change
        // places.
        flush();
        const QString content = mask.mid(i + 1, close - i - 1);
        if (!parsePlaceholder(content, pieces)) {
            error_ = platform::Texts::current()
                         .text("Unknown placeholder [%1] in the mask %2")
                         .arg(content, mask);
            return {};
        }
        i = close;
    }
    flush();
    return pieces;
}

// Adds to out only once the whole content is understood; on false, out is as it was.
bool RenameRules::parsePlaceholder(const QString& content, std::vector<Piece>& out) {
    if (content.isEmpty()) {
        return false;
    }
    const QChar first = content[0];
    if (first == QLatin1Char('N') || first == QLatin1Char('E')) {
        Piece piece;
        piece.field = first == QLatin1Char('N') ? Field::Name : Field::Extension;
        qsizetype at = 1;
        if (at < content.size()) {
            piece.whole = false;
            // Positions count from 1, negative ones from the end, so 0 names no character and is
            // refused.
            if (!readNumber(content, at, piece.from) || piece.from == 0) {
                return false;
            }
            // A lone position is a range of one: "[N3]" is the third character.
            piece.to = piece.from;
            if (at < content.size() && content[at] == QLatin1Char('-')) {
                ++at;
                // 0 marks an open end, so "[N2-]" runs to the last character. A second number may
                // be negative too: "[N2--2]" stops one character before the last.
                piece.to = 0;
                if (at < content.size() && (!readNumber(content, at, piece.to) || piece.to == 0)) {
                    return false;
                }
            } else if (at < content.size() && content[at] == QLatin1Char(',')) {
                ++at;
                int count = 0;
                // A count needs a start from the front: with -3 and a count of 4 the sum below
                // would be 0, which means an open end.
                if (!readNumber(content, at, count) || count <= 0 || piece.from < 0) {
                    return false;
                }
                // "[N3,2]" gives 3 + 2 - 1 = 4, the characters 3 to 4.
                piece.to = piece.from + count - 1;
            }
            // Anything left over, as in "[N2x]", makes the placeholder unknown.
            if (at != content.size()) {
                return false;
            }
        }
        out.push_back(piece);
        return true;
    }
    if (content == QLatin1String("C")) {
        Piece piece;
        piece.field = Field::Counter;
        out.push_back(piece);
        return true;
    }
    // Date and time letters may be combined: "[YMD]" becomes three pieces. Case matters, M being
    // the month and m the minute. They are collected apart so that a bad letter later on leaves
    // out unchanged.
    std::vector<Piece> fields;
    for (const QChar c : content) {
        Piece piece;
        switch (c.unicode()) {
        case 'Y':
            piece.field = Field::Year;
            break;
        case 'M':
            piece.field = Field::Month;
            break;
        case 'D':
            piece.field = Field::Day;
            break;
        case 'h':
            piece.field = Field::Hour;
            break;
        case 'm':
            piece.field = Field::Minute;
            break;
        case 's':
            piece.field = Field::Second;
            break;
        default:
            return false;
        }
        fields.push_back(piece);
    }
    out.insert(out.end(), fields.begin(), fields.end());
    return true;
}

QString RenameRules::baseName(const RenameItem& item) {
    if (item.folder) {
        return item.name;
    }
    const qsizetype dot = item.name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 starts a hidden file's name, not an extension: ".profile" is all base
    // name. "a.tar.gz" splits at its last dot into "a.tar" and "gz".
    return dot > 0 ? item.name.left(dot) : item.name;
}

QString RenameRules::extension(const RenameItem& item) {
    if (item.folder) {
        return QString();
    }
    const qsizetype dot = item.name.lastIndexOf(QLatin1Char('.'));
    // The same dot rule as in baseName(); the two must agree, or part of a name would be lost or
    // doubled.
    return dot > 0 ? item.name.mid(dot + 1) : QString();
}

QString RenameRules::part(const QString& text, const Piece& piece) {
    if (piece.whole) {
        return text;
    }
    const std::vector<qsizetype> starts = characterStarts(text);
    const int count = int(starts.size());
    // Negative positions become counts from the front: for "abcdef", "[N-3-]" gives from = 6 - 3 +
    // 1 = 4 and to = 6, which is "def".
    int from = piece.from < 0 ? count + piece.from + 1 : piece.from;
    int to = piece.to == 0 ? count : (piece.to < 0 ? count + piece.to + 1 : piece.to);
    // A start before the text is moved to its first character, so "[N-9-]" on six characters takes
    // them all.
    from = std::max(from, 1);
    to = std::min(to, count);
    // Reached when the range lies past the end, and for an empty text, where from is 1 and to at
    // most 0; starts is then not indexed.
    if (from > to) {
        return QString();
    }
    const qsizetype begin = starts[std::size_t(from - 1)];
    // The end is where the next character starts, so a surrogate pair is never cut in half.
    const qsizetype end = to < count ? starts[std::size_t(to)] : text.size();
    return text.mid(begin, end - begin);
}

QString RenameRules::expand(const std::vector<Piece>& pieces, const RenameItem& item,
                            qint64 index) const {
    QString out;
    // The local time only where the mask asks for it: converting is the costly part of a
    // preview of many names.
    std::optional<QDateTime> modified;
    const auto time = [&]() -> const QDateTime& {
        if (!modified) {
            modified = QDateTime::fromMSecsSinceEpoch(item.modifiedMs);
        }
        return *modified;
    };
    for (const Piece& piece : pieces) {
        switch (piece.field) {
        case Field::Text:
            out += piece.text;
            break;
        case Field::Name:
            out += part(baseName(item), piece);
            break;
        case Field::Extension:
            out += part(extension(item), piece);
            break;
        case Field::Counter: {
            // index is the item's place in the list, from 0: start 10 and step 5 give 20 for index
            // 2.
            const qint64 value = options_.counterStart + index * options_.counterStep;
            // The padding applies to the digits without the sign: with three digits -5 becomes
            // "-005". A longer number is not cut, so 1000 stays 1000.
            QString digits =
                QString::number(value < 0 ? -value : value)
                    .rightJustified(std::max(1, options_.counterDigits), QLatin1Char('0'));
            out += value < 0 ? QLatin1Char('-') + digits : digits;
            break;
        }
        case Field::Year:
            out += QString::number(time().date().year()).rightJustified(4, QLatin1Char('0'));
            break;
        case Field::Month:
            out += twoDigits(time().date().month());
            break;
        case Field::Day:
            out += twoDigits(time().date().day());
            break;
        case Field::Hour:
            out += twoDigits(time().time().hour());
            break;
        case Field::Minute:
            out += twoDigits(time().time().minute());
            break;
        case Field::Second:
            out += twoDigits(time().time().second());
            break;
        }
    }
    return out;
}

QString RenameRules::replaced(const QString& name) const {
    if (options_.search.isEmpty()) {
        return name;
    }
    if (!options_.regex) {
        QString out = name;
        // QString::replace() changes the string it is called on, hence the copy.
        return out.replace(options_.search, options_.replace,
                           options_.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    }
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator matches = pattern_.globalMatch(name);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // The text between the previous match and this one is carried over unchanged.
        out += name.mid(last, match.capturedStart() - last);
        const QString& with = options_.replace;
        for (qsizetype i = 0; i < with.size(); ++i) {
            // "$$" is a dollar sign, "$0" the whole match and "$1" to "$9" a group, with one digit
            // only: "$12" is group 1 followed by "2". A group that took no part gives nothing, and
            // a dollar before anything else is kept. With the search "(.)-(.)" and "$2-$1", "a-b"
            // becomes "b-a".
            if (with[i] == QLatin1Char('$') && i + 1 < with.size()) {
                const QChar next = with[i + 1];
                if (next == QLatin1Char('$')) {
                    out += next;
                    ++i;
                    continue;
                }
                if (next.isDigit() && next.unicode() < 128) {
                    out += match.captured(next.unicode() - '0');
                    ++i;
                    continue;
                }
            }
            out += with[i];
        }
        last = match.capturedEnd();
    }
    out += name.mid(last);
    return out;
}

QString RenameRules::titleCase(const QString& text) {
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    // What follows the last dot keeps its case: "MY fILE.TXT" becomes "My File.TXT". A dot at the
    // very start does not count, so the word after it is changed.
    const qsizetype end = dot > 0 ? dot : text.size();
    QString out = text;
    bool wordStart = true;
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = out[i];
        if (c.isLetter()) {
            out[i] = wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        } else {
            // Digits and apostrophes continue a word, which keeps "2nd" and "Don't" from becoming
            // "2Nd" and "Don'T"; other signs and spaces start a new one.
            wordStart = !c.isDigit() && c != QLatin1Char('\'');
        }
    }
    return out;
}

QString RenameRules::newName(const RenameItem& item, qint64 index) const {
    // With an error the name is empty, which RenamePlan marks as invalid, so such a plan cannot
    // run.
    if (!error_.isEmpty()) {
        return QString();
    }
    QString name = expand(name_, item, index);
    const QString extension = expand(extension_, item, index);
    // No dot is added without an extension, so folders and names like "README" do not end in one.
    if (!extension.isEmpty()) {
        name += QLatin1Char('.') + extension;
    }
    // Runs on the joined name, so a search can reach the dot and the extension, and before the
    // case change, which therefore covers the replacement text too.
    name = replaced(name);
    switch (options_.caseChange) {
    case RenameCase::Keep:
        break;
    case RenameCase::Upper:
        name = name.toUpper();
        break;
    case RenameCase::Lower:
        name = name.toLower();
        break;
    case RenameCase::Title:
        name = titleCase(name);
        break;
    }
    return name;
}
