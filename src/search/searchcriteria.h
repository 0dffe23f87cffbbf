#pragma once
// The extended criteria of the file search and their arithmetic: the age units, the size
// rounded to the nearest whole unit with halves to even, the inclusive date range.
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>

enum class Criterion { None = 0, BetweenDates = 1, NotOlderThan = 2, FileSize = 3, OlderThan = 4 };
enum class AgeUnit { Minutes = 0, Hours, Days, Weeks, Months, Years };
enum class SizeComparison { Equal = 0, Greater, Less, NotEqual };

struct SearchCriteria {
    Criterion criterion = Criterion::None;
    // Between dates: both bounds inclusive, milliseconds since the epoch.
    qint64 startMs = 0;
    qint64 endMs = 0;
    qint64 notOlderAmount = 1;
    AgeUnit notOlderUnit = AgeUnit::Minutes;
    qint64 olderAmount = 1;
    AgeUnit olderUnit = AgeUnit::Minutes;
    SizeComparison sizeComparison = SizeComparison::Equal;
    QString sizeAmount = QStringLiteral("10"); // as typed; read when the first file is tested
    std::int64_t sizeDivisor = 1;
};

class CriteriaMatcher {
public:
    enum class Outcome { Match, NoMatch, Error };

    explicit CriteriaMatcher(const SearchCriteria& criteria);

    // modifiedMs: the entry's last-write time; nowMs: the clock at the test.
    Outcome test(qint64 modifiedMs, std::uint64_t size, bool isFolder, qint64 nowMs) const;
    // The message of an Error outcome (the size amount is not a whole number).
    const QString& error() const { return error_; }

    // Whole units in a distance of milliseconds, truncated.
    static qint64 elapsedUnits(qint64 distanceMs, AgeUnit unit);
    static qint64 unitMs(AgeUnit unit);
    // bytes / divisor rounded to the nearest whole number, halves to even.
    static std::uint64_t roundedSize(std::uint64_t bytes, std::uint64_t divisor);
    // A whole number as typed (leading blanks and a sign allowed), or nothing.
    static std::optional<qint64> wholeNumber(const QString& text);
    // The message for a size amount that is not a whole number.
    static QString notANumber(const QString& text);
    // Divisor of the size unit list's entry: bytes, Kbyte, Mbyte, Gbyte.
    static std::int64_t divisorOf(int unitIndex);

private:
    SearchCriteria criteria_;
    std::optional<qint64> sizeAmount_;
    QString error_;
};
