/*
 * Numbers become text through QString::number, which ignores the system's locale, and groupDigits
 * then puts the commas into the whole part. Dates are turned to local time and written with a
 * fixed pattern.
 */
#include "platform/formats.h"

#include <QDateTime>
#include <cmath>

namespace platform {

namespace {

QString groupDigits(QString digits) {
    const qsizetype first = digits.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Going from the right keeps the positions still to come valid; stopping at first keeps "-123"
    // from becoming "-,123".
    for (qsizetype i = digits.size() - 3; i > first; i -= 3) {
        digits.insert(i, QLatin1Char(','));
    }
    return digits;
}

} // namespace

QString Formats::grouped(qint64 value) {
    return groupDigits(QString::number(value));
}

QString Formats::rounded(double value) {
    const double whole = std::round(value);
    // Outside qint64's range the cast would be undefined, so the double is written directly; "inf"
    // and "nan" are too short to get a comma.
    if (!std::isfinite(whole) || std::fabs(whole) >= 9.2e18) {
        return groupDigits(QString::number(whole, 'f', 0));
    }
    return grouped(qint64(whole));
}

QString Formats::twoDecimals(double value) {
    QString fixed = QString::number(value, 'f', 2);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    if (point < 0) {
        return fixed;
    }
    return groupDigits(fixed.left(point)) + fixed.mid(point);
}

QString Formats::dateTime(const QDateTime& time) {
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm"))
                          : QString();
}

QString Formats::dateTimeSeconds(const QDateTime& time) {
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"))
                          : QString();
}

} // namespace platform
