#include "search/searchcriteria.h"

#include "platform/texts.h"

#include <algorithm>
#include <cstdlib>

CriteriaMatcher::CriteriaMatcher(const SearchCriteria& criteria) : criteria_(criteria) {
    if (criteria_.criterion == Criterion::FileSize) {
        sizeAmount_ = wholeNumber(criteria_.sizeAmount);
        if (!sizeAmount_) {
            error_ = notANumber(criteria_.sizeAmount);
        }
    }
}

qint64 CriteriaMatcher::unitMs(AgeUnit unit) {
    switch (unit) {
    case AgeUnit::Minutes:
        return 60'000;
    case AgeUnit::Hours:
        return 3'600'000;
    case AgeUnit::Days:
        return 86'400'000;
    case AgeUnit::Weeks:
        return 604'800'000;
    case AgeUnit::Months:
        return 2'629'800'000; // 30.4375 days
    case AgeUnit::Years:
        return 31'557'600'000; // 365.25 days
    }
    return 60'000;
}

qint64 CriteriaMatcher::elapsedUnits(qint64 distanceMs, AgeUnit unit) {
    return std::llabs(distanceMs) / unitMs(unit);
}

std::uint64_t CriteriaMatcher::roundedSize(std::uint64_t bytes, std::uint64_t divisor) {
    if (divisor == 0) {
        return bytes;
    }
    const std::uint64_t quotient = bytes / divisor;
    const std::uint64_t remainder = bytes % divisor;
    const std::uint64_t twice = remainder * 2;
    if (twice > divisor || (twice == divisor && quotient % 2 == 1)) {
        return quotient + 1;
    }
    return quotient;
}

std::optional<qint64> CriteriaMatcher::wholeNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) {
        ++i;
    }
    bool ok = false;
    const qint64 value = QStringView(text).mid(i).toLongLong(&ok, 10);
    // toLongLong takes blanks around the digits; a whole number has none after it.
    if (!ok || text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\t'))) {
        return std::nullopt;
    }
    return value;
}

QString CriteriaMatcher::notANumber(const QString& text) {
    return platform::Texts::current().text("'%1' is not a valid integer value").arg(text);
}

std::int64_t CriteriaMatcher::divisorOf(int unitIndex) {
    switch (unitIndex) {
    case 1:
        return 1024;
    case 2:
        return 1024 * 1024;
    case 3:
        return 1024 * 1024 * 1024;
    default:
        return 1;
    }
}

CriteriaMatcher::Outcome CriteriaMatcher::test(qint64 modifiedMs, std::uint64_t size, bool isFolder,
                                               qint64 nowMs) const {
    const auto outcome = [](bool match) { return match ? Outcome::Match : Outcome::NoMatch; };
    switch (criteria_.criterion) {
    case Criterion::None:
        return Outcome::Match;
    case Criterion::BetweenDates:
        return outcome(criteria_.startMs <= modifiedMs && modifiedMs <= criteria_.endMs);
    case Criterion::NotOlderThan:
        return outcome(elapsedUnits(nowMs - modifiedMs, criteria_.notOlderUnit) <
                       criteria_.notOlderAmount);
    case Criterion::OlderThan:
        return outcome(elapsedUnits(nowMs - modifiedMs, criteria_.olderUnit) >=
                       criteria_.olderAmount);
    case Criterion::FileSize: {
        if (isFolder) {
            return Outcome::NoMatch;
        }
        if (!sizeAmount_) {
            return Outcome::Error;
        }
        const qint64 amount = *sizeAmount_;
        const std::uint64_t rounded =
            roundedSize(size, std::uint64_t(std::max<std::int64_t>(1, criteria_.sizeDivisor)));
        // A negative amount is below every size.
        const bool below = amount < 0 || rounded > std::uint64_t(amount);
        const bool equal = amount >= 0 && rounded == std::uint64_t(amount);
        switch (criteria_.sizeComparison) {
        case SizeComparison::Equal:
            return outcome(equal);
        case SizeComparison::Greater:
            return outcome(below);
        case SizeComparison::Less:
            return outcome(!below && !equal);
        case SizeComparison::NotEqual:
            return outcome(!equal);
        }
        return Outcome::NoMatch;
    }
    }
    return Outcome::NoMatch;
}
