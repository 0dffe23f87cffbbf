// The rules of masks and criteria, without a walk.
#include "search/folderpattern.h"
#include "search/searchcriteria.h"
#include "search/searchmask.h"

#include <gtest/gtest.h>

TEST(SearchMaskTest, SplitsVerbatimAndKeepsTenMasks) {
    struct Case {
        QString text;
        QStringList masks;
    };
    const Case cases[] = {
        {QStringLiteral("*.txt"), {QStringLiteral("*.txt")}},
        {QStringLiteral("*.jpg;*.png"), {QStringLiteral("*.jpg"), QStringLiteral("*.png")}},
        {QStringLiteral("*.jpg; *.png"), {QStringLiteral("*.jpg"), QStringLiteral(" *.png")}},
        {QStringLiteral("a;;b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a;"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("1;2;3;4;5;6;7;8;9;10;11"),
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
          QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
          QStringLiteral("9"), QStringLiteral("10")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SearchMask::split(c.text), c.masks) << c.text.toStdString();
    }
}

TEST(SearchMaskTest, MatchesNamesWithoutRegardToCase) {
    struct Case {
        const char* mask;
        QByteArray name;
        bool matches;
    };
    const Case cases[] = {
        {"*.txt", "README.TXT", true},
        {"*.txt", "notes.txt.bak", false},
        {"?.txt", "\xC3\xA9.txt", true}, // "?" is one character, not one byte
        {"?.txt", "ab.txt", false},
        {" *.png", "x.png", false}, // the blank is part of the mask
        {"", "anything", false},    // an empty mask finds nothing
        {"\xC3\x81RV\xC3\x8DZ*", "\xC3\xA1rv\xC3\xADz.txt", true},
        {"*", "bad\xFFname", true},
        {"bad*", "BAD\xFF", true},
        {"*a*b*c", "xaxbxc", true},
        {"*a*b*c", "xaxbxcx", false},
        {"a*", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SearchMask(QString::fromUtf8(c.mask)).matches(c.name), c.matches)
            << c.mask << " / " << c.name.constData();
    }
}

TEST(SearchCriteriaTest, SizeRoundsHalvesToEven) {
    struct Case {
        std::uint64_t bytes;
        std::uint64_t divisor;
        std::uint64_t rounded;
    };
    const Case cases[] = {{1535, 1024, 1}, {1536, 1024, 2},
                          {1537, 1024, 2}, {2560, 1024, 2},
                          {2561, 1024, 3}, {512, 1024, 0},
                          {513, 1024, 1},  {0, 1024, 0},
                          {10, 1, 10},     {3 * 1024 * 1024 / 2, 1024 * 1024, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(CriteriaMatcher::roundedSize(c.bytes, c.divisor), c.rounded) << c.bytes;
    }
    EXPECT_EQ(CriteriaMatcher::divisorOf(0), 1);
    EXPECT_EQ(CriteriaMatcher::divisorOf(1), 1024);
    EXPECT_EQ(CriteriaMatcher::divisorOf(2), 1048576);
    EXPECT_EQ(CriteriaMatcher::divisorOf(3), 1073741824);
}

TEST(SearchCriteriaTest, SizeComparisons) {
    struct Case {
        SizeComparison comparison;
        const char* amount;
        std::uint64_t bytes;
        bool matches;
    };
    const Case cases[] = {
        {SizeComparison::Greater, "1", 1535, false}, {SizeComparison::Greater, "1", 1537, true},
        {SizeComparison::Equal, "1", 1535, true},    {SizeComparison::Less, "2", 1535, true},
        {SizeComparison::Less, "2", 1537, false},    {SizeComparison::NotEqual, "2", 1537, false},
        {SizeComparison::NotEqual, "1", 1537, true}, {SizeComparison::Greater, "-1", 0, true},
    };
    for (const Case& c : cases) {
        SearchCriteria criteria;
        criteria.criterion = Criterion::FileSize;
        criteria.sizeComparison = c.comparison;
        criteria.sizeAmount = QString::fromLatin1(c.amount);
        criteria.sizeDivisor = 1024;
        const CriteriaMatcher matcher(criteria);
        EXPECT_EQ(matcher.test(0, c.bytes, false, 0) == CriteriaMatcher::Outcome::Match, c.matches)
            << int(c.comparison) << " " << c.amount << " " << c.bytes;
        // A folder never matches a size.
        EXPECT_EQ(matcher.test(0, c.bytes, true, 0), CriteriaMatcher::Outcome::NoMatch);
    }
}

TEST(SearchCriteriaTest, SizeAmountMustBeAWholeNumber) {
    struct Case {
        const char* text;
        bool valid;
        qint64 value;
    };
    const Case cases[] = {{"10", true, 10},  {" 10", true, 10}, {"-3", true, -3},
                          {"10 ", false, 0}, {"abc", false, 0}, {"1.5", false, 0},
                          {"", false, 0},    {"1e3", false, 0}};
    for (const Case& c : cases) {
        const auto value = CriteriaMatcher::wholeNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(value.has_value(), c.valid) << c.text;
        if (c.valid && value) {
            EXPECT_EQ(*value, c.value);
        }
    }
    SearchCriteria criteria;
    criteria.criterion = Criterion::FileSize;
    criteria.sizeAmount = QStringLiteral("abc");
    const CriteriaMatcher matcher(criteria);
    EXPECT_EQ(matcher.test(0, 5, false, 0), CriteriaMatcher::Outcome::Error);
    EXPECT_EQ(matcher.error(), QStringLiteral("'abc' is not a valid integer value"));
}

TEST(SearchCriteriaTest, AgeInWholeUnits) {
    constexpr qint64 hour = 3'600'000;
    struct Case {
        Criterion criterion;
        qint64 amount;
        AgeUnit unit;
        qint64 ageMs; // negative: in the future
        bool matches;
    };
    const Case cases[] = {
        {Criterion::NotOlderThan, 2, AgeUnit::Days, 47 * hour, true},
        {Criterion::NotOlderThan, 2, AgeUnit::Days, 48 * hour, false},
        {Criterion::NotOlderThan, 2, AgeUnit::Days, -47 * hour, true},
        {Criterion::NotOlderThan, 2, AgeUnit::Days, -48 * hour, false},
        {Criterion::OlderThan, 2, AgeUnit::Days, 48 * hour, true},
        {Criterion::OlderThan, 2, AgeUnit::Days, 48 * hour - 1, false},
        {Criterion::NotOlderThan, 1, AgeUnit::Minutes, 59'999, true},
        {Criterion::NotOlderThan, 1, AgeUnit::Minutes, 60'000, false},
        {Criterion::OlderThan, 1, AgeUnit::Months, 2'629'800'000, true},
        {Criterion::OlderThan, 1, AgeUnit::Months, 2'629'799'999, false},
        {Criterion::OlderThan, 1, AgeUnit::Years, 31'557'600'000, true},
        {Criterion::OlderThan, 1, AgeUnit::Years, 31'557'599'999, false},
        {Criterion::OlderThan, 3, AgeUnit::Weeks, 3 * 604'800'000LL, true},
        {Criterion::NotOlderThan, 3, AgeUnit::Hours, 3 * hour - 1, true},
    };
    const qint64 now = 1'700'000'000'000;
    for (const Case& c : cases) {
        SearchCriteria criteria;
        criteria.criterion = c.criterion;
        criteria.notOlderAmount = criteria.olderAmount = c.amount;
        criteria.notOlderUnit = criteria.olderUnit = c.unit;
        const CriteriaMatcher matcher(criteria);
        EXPECT_EQ(matcher.test(now - c.ageMs, 0, false, now) == CriteriaMatcher::Outcome::Match,
                  c.matches)
            << int(c.criterion) << " " << c.ageMs;
    }
}

TEST(SearchCriteriaTest, DateRangeIsInclusive) {
    SearchCriteria criteria;
    criteria.criterion = Criterion::BetweenDates;
    criteria.startMs = criteria.endMs = 1'700'000'000'000;
    const CriteriaMatcher same(criteria);
    EXPECT_EQ(same.test(1'700'000'000'000, 0, false, 0), CriteriaMatcher::Outcome::Match);
    EXPECT_EQ(same.test(1'700'000'000'001, 0, false, 0), CriteriaMatcher::Outcome::NoMatch);
    EXPECT_EQ(same.test(1'699'999'999'999, 0, true, 0), CriteriaMatcher::Outcome::NoMatch);
    criteria.endMs = 1'700'000'060'000;
    const CriteriaMatcher range(criteria);
    EXPECT_EQ(range.test(1'700'000'060'000, 0, true, 0), CriteriaMatcher::Outcome::Match);
}

TEST(FolderPatternTest, UpperCasedTextMatchesUpperCasedPath) {
    const FolderPattern foto(QStringLiteral("foto"));
    ASSERT_TRUE(foto.isValid());
    EXPECT_TRUE(foto.matches("/home/Fotos/2020"));
    EXPECT_TRUE(foto.matches("/x/FOTO"));
    EXPECT_FALSE(foto.matches("/x/phot"));
    EXPECT_TRUE(foto.matches("/x/f\xFFoto/foto")); // invalid UTF-8 in the path
    // A match must not be empty.
    const FolderPattern empty(QStringLiteral("x*"));
    EXPECT_FALSE(empty.matches("/abc"));
    EXPECT_TRUE(empty.matches("/axc"));
    const FolderPattern invalid(QStringLiteral("*.txt"));
    EXPECT_FALSE(invalid.isValid());
    EXPECT_TRUE(invalid.error().startsWith(QStringLiteral("Error in regular expression")))
        << invalid.error().toStdString();
}
