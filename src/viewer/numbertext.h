#pragma once
// Numbers as the viewer shows them, in the user's locale (English grouping under the C locale).
#include <QString>

namespace viewer {

class NumberText {
public:
    // Digits grouped by thousands: "1,234,567".
    static QString grouped(qint64 value);
    // Two decimals, then " % ": "12.50 % ".
    static QString percent(double value);
};

} // namespace viewer
