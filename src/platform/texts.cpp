/*
 * Looks up the program's texts by their English form and gives back that form or its Hungarian
 * pair. The row table is turned into a hash on first use and only read afterwards, so lookups in
 * it take no lock. A Texts value carries its own language, copied from a process-wide flag by
 * current(), while the list of texts not found is shared by all threads behind a mutex. Both
 * languages pass through the same lookup, so a gap in the table is noted even when the program
 * runs in English.
 */
#include "platform/texts.h"

#include "platform/formats.h"
#include "platform/texttable.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>

namespace platform {

namespace {

// Relaxed order is enough: the flag stands alone and publishes no other data.
std::atomic<bool> currentEnglish{true};

// Builds the hash key used both for filling the table and for searching it, so the two always
// agree. Context and text are joined by the control character U+0004: textIn("viewer menu",
// "Text") searches for "viewer menu", U+0004, "Text", which a plain text("Text") does not match. A
// null or empty context gives the bare English form.
QString keyOf(const char* context, const QString& english) {
    if (context == nullptr || *context == '\0') {
        return english;
    }
    return QString::fromUtf8(context) + QChar(4) + english;
}

const QHash<QString, QString>& hungarian() {
    // The static is initialised once even when several threads arrive together. Should two rows
    // have the same key, insert() keeps the later one.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> built;
        for (const TextPair& pair : textTable()) {
            built.insert(keyOf(pair.context, QString::fromUtf8(pair.english)),
                         QString::fromUtf8(pair.hungarian));
        }
        return built;
    }();
    return table;
}

// The mutex guards texts; take it for every access, reads included.
struct Missing {
    QMutex mutex;
    QStringList texts;
};

Missing& missingTexts() {
    static Missing missing;
    return missing;
}

} // namespace

Texts Texts::current() {
    return Texts(currentEnglish.load(std::memory_order_relaxed));
}

// Affects later calls of current() only; a Texts already made keeps its language.
void Texts::setCurrent(bool english) {
    currentEnglish.store(english, std::memory_order_relaxed);
}

QString Texts::text(const char* english) const {
    const QString form = QString::fromUtf8(english);
    return lookUp(form, english);
}

QString Texts::textIn(const char* context, const char* english) const {
    return lookUp(keyOf(context, QString::fromUtf8(english)), english);
}

// english is passed beside key because key may carry a context, which must not reach the screen
// when the English form is returned.
QString Texts::lookUp(const QString& key, const char* english) const {
    const auto found = hungarian().constFind(key);
    if (found == hungarian().constEnd()) {
        Missing& missing = missingTexts();
        const QMutexLocker lock(&missing.mutex);
        // Painting code can ask for the same text many times; the check keeps one entry for each
        // key.
        if (!missing.texts.contains(key)) {
            missing.texts << key;
        }
        return QString::fromUtf8(english);
    }
    return english_ ? QString::fromUtf8(english) : *found;
}

// Searches by the bare text, so rows with a context are not found, and a miss is not recorded: a
// foreign message is expected to be absent from the table.
QString Texts::translate(const QString& text) const {
    if (english_) {
        return text;
    }
    return hungarian().value(text, text);
}

// Divides by 1024 until the value fits its unit. 1536 bytes give 1.50 KiB; 1048575 bytes are about
// 1023.999 KiB, which passes the 1023.995 limit and becomes 1.00 MiB. The largest 64-bit count is
// about 16 EiB, so the last unit suffices, and the bound on unit keeps the index inside the array.
QString Texts::size(std::uint64_t bytes) const {
    if (bytes < 1024) {
        return (bytes == 1 ? text("%1 byte") : text("%1 bytes")).arg(bytes);
    }
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = double(bytes) / 1024.0;
    std::size_t unit = 0;
    // 1023.996 KiB would be written as 1024.00 KiB: such a value takes the next unit.
    while (value >= 1023.995 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    return Formats::twoDecimals(value) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QStringList Texts::missing() {
    Missing& missing = missingTexts();
    const QMutexLocker lock(&missing.mutex);
    // The list is copied while the lock is still held, so the caller can read it freely
    // afterwards.
    return missing.texts;
}

void Texts::clearMissing() {
    Missing& missing = missingTexts();
    const QMutexLocker lock(&missing.mutex);
    missing.texts.clear();
}

} // namespace platform
