#pragma once
// Numbers and dates as the program writes them, in both interface languages alike and
// whatever the system's locale says: digit groups of three with commas ("###,###,###"), a
// point before decimals, dates as "yyyy.mm.dd hh:nn" in local time.
#include <QString>

class QDateTime;

namespace platform {

class Formats {
public:
    // "1,234,567"; "-1,234".
    static QString grouped(qint64 value);
    // Rounded to a whole number, then grouped.
    static QString rounded(double value);
    // Grouped, with two decimals: "1,234.50".
    static QString twoDecimals(double value);

    // "2027.01.04 18:23"; empty for an invalid time.
    static QString dateTime(const QDateTime& time);
    // "2027.01.04 18:23:09", where a window shows a time to the second.
    static QString dateTimeSeconds(const QDateTime& time);
};

} // namespace platform
