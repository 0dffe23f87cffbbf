// The table of the program's own texts, the program's number and date formats, and the
// interface language handed to Qt.
#include "platform/formats.h"
#include "platform/interfacelanguage.h"
#include "platform/texts.h"
#include "platform/texttable.h"

#include <QAbstractFileIconProvider>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::Formats;
using platform::InterfaceLanguage;
using platform::Texts;

// Sorted, because word order differs between languages: "%2: %1" and "%1 of %2" both give %1, %2.
// Repeats are kept, so a marker used twice in one form must be used twice in the other.
QStringList placeholders(const QString& text) {
    static const QRegularExpression marker(QStringLiteral("%[1-9]"));
    QStringList found;
    for (auto it = marker.globalMatch(text); it.hasNext();) {
        found << it.next().captured();
    }
    found.sort();
    return found;
}

TEST(TextTable, EveryRowIsCompleteOnceAndTakesTheSameArguments) {
    QSet<QString> seen;
    for (const platform::TextPair& row : platform::textTable()) {
        const QString english = QString::fromUtf8(row.english);
        const QString hungarian = QString::fromUtf8(row.hungarian);
        // The context is part of the key, so the same English text may have several rows if their
        // contexts differ. A null context counts as an empty one.
        const QString key = QString::fromUtf8(row.context ? row.context : "") + u'|' + english;
        SCOPED_TRACE(english.toStdString());
        EXPECT_FALSE(english.trimmed().isEmpty());
        EXPECT_FALSE(hungarian.trimmed().isEmpty());
        EXPECT_FALSE(seen.contains(key)) << "the row is in the table twice";
        seen.insert(key);
        EXPECT_EQ(placeholders(english), placeholders(hungarian))
            << "both forms take the same arguments";
    }
}

TEST(TextTable, TextsComeInTheAskedLanguageAndMissingOnesAreNoted) {
    // The list of missing texts is shared by all Texts objects, so it is emptied before the checks
    // and again after texts are missed on purpose.
    Texts::clearMissing();
    EXPECT_EQ(Texts(false).text("Copying"), QString::fromUtf8("Másolás"));
    EXPECT_EQ(Texts(true).text("Copying"), QStringLiteral("Copying"));
    EXPECT_TRUE(Texts::missing().isEmpty());

    // A text nobody put in the table shows as it is written, and a test can find it.
    EXPECT_EQ(Texts(false).text("No such text in the table"),
              QStringLiteral("No such text in the table"));
    // English is looked up as well, although the result reads the same either way; that way a
    // forgotten row is noted in both languages.
    EXPECT_EQ(Texts(true).text("Another missing text"), QStringLiteral("Another missing text"));
    EXPECT_EQ(Texts::missing(), (QStringList{QStringLiteral("No such text in the table"),
                                             QStringLiteral("Another missing text")}));
    Texts::clearMissing();

    // Someone else's text (the system's reason) passes through unnoted.
    EXPECT_EQ(Texts(false).translate(QStringLiteral("Permission denied")),
              QStringLiteral("Permission denied"));
    // Known text is translated by translate() too; the difference from text() is only that an
    // unknown one is not noted.
    EXPECT_EQ(Texts(false).translate(QStringLiteral("Skip")), QString::fromUtf8("Kihagyás"));
    EXPECT_TRUE(Texts::missing().isEmpty());
}

TEST(TextTable, SizesByTheProgramsRule) {
    struct Case {
        std::uint64_t bytes;
        const char* english;
        const char* hungarian;
    };
    // Below 1024 the count stays whole; above, two decimals follow: 12800 / 1024 is 12.50 KiB. For
    // 1048575 the quotient is 1023.999, which would print as 1024.00, so the next unit is taken.
    // The last value is widened before the shift, as 5 << 50 does not fit an int.
    const Case cases[] = {
        {0, "0 bytes", "0 bájt"},
        {1, "1 byte", "1 bájt"},
        {7, "7 bytes", "7 bájt"},
        {1023, "1023 bytes", "1023 bájt"},
        {1024, "1.00 KiB", "1.00 KiB"},
        {12800, "12.50 KiB", "12.50 KiB"},
        // Just under a unit: rounded up to the next one, never "1024.00 KiB".
        {1048575, "1.00 MiB", "1.00 MiB"},
        {3146000000ULL, "2.93 GiB", "2.93 GiB"},
        {std::uint64_t(5) << 50, "5.00 PiB", "5.00 PiB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Texts(true).size(c.bytes), QString::fromUtf8(c.english)) << c.bytes;
        EXPECT_EQ(Texts(false).size(c.bytes), QString::fromUtf8(c.hungarian)) << c.bytes;
    }
}

TEST(Formats, NumbersAndDatesIgnoreTheSystemsLocaleAndTheLanguage) {
    for (const bool english : {true, false}) {
        // A German default locale would write "1.234.567" and "04.01.27".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        InterfaceLanguage::apply(english);
        EXPECT_EQ(Formats::grouped(0), "0");
        EXPECT_EQ(Formats::grouped(999), "999");
        EXPECT_EQ(Formats::grouped(1000), "1,000");
        EXPECT_EQ(Formats::grouped(1234567), "1,234,567");
        // The sign is not a digit: four digits get a separator, while -123 must not become
        // "-,123".
        EXPECT_EQ(Formats::grouped(-1234), "-1,234");
        EXPECT_EQ(Formats::grouped(-123), "-123");
        // The largest qint64, so grouping has to work through the full range without overflowing.
        EXPECT_EQ(Formats::grouped(qint64(9223372036854775807LL)), "9,223,372,036,854,775,807");
        // A half goes away from zero; rounding halves to even would give 1,234.
        EXPECT_EQ(Formats::rounded(1234.5), "1,235");
        // Rounding gives negative zero here, and its sign must not show.
        EXPECT_EQ(Formats::rounded(-0.4), "0");
        EXPECT_EQ(Formats::twoDecimals(1234.5), "1,234.50");
        // 0.125 is exact in binary, so this is a true tie and shows that halves go up here too.
        EXPECT_EQ(Formats::twoDecimals(0.125), "0.13");

        const QDateTime time(QDate(2027, 1, 4), QTime(18, 23, 9), Qt::LocalTime);
        EXPECT_EQ(Formats::dateTime(time), "2027.01.04 18:23");
        EXPECT_EQ(Formats::dateTimeSeconds(time), "2027.01.04 18:23:09");
        // The same moment held in UTC must read the same, whatever the time zone of the machine.
        EXPECT_EQ(Formats::dateTime(time.toUTC()), "2027.01.04 18:23") << "shown in local time";
        // An invalid time gives an empty text, not a made-up date.
        EXPECT_EQ(Formats::dateTime(QDateTime()), "");
    }
}

TEST(InterfaceLanguage, QtsDialogsAndTheTypeNamesFollowTheLanguage) {
    const QMimeDatabase mimes;
    // The type is looked up again on each call, so the name reflects the language set at that
    // time.
    const auto comment = [&mimes](const char* type) {
        return mimes.mimeTypeForName(QString::fromLatin1(type)).comment();
    };
    // A new box each time, because a button gets its text when it is made and the test wants the
    // language of that moment.
    const auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };
    // The type column of Qt's file choosers, for a folder.
    const QTemporaryDir folder;
    const auto folderType = [&folder] {
        return QAbstractFileIconProvider().type(QFileInfo(folder.path()));
    };

    InterfaceLanguage::apply(false);
    EXPECT_FALSE(Texts::current().english());
    EXPECT_EQ(comment("text/plain"), QString::fromUtf8("egyszerű szöveg"));
    EXPECT_EQ(comment("inode/directory"), QString::fromUtf8("mappa"));
    EXPECT_EQ(comment("application/octet-stream"), QString::fromUtf8("ismeretlen"));
    // Not the "Mégsem" of the operation windows: this button's text is Qt's own.
    EXPECT_EQ(cancelText(), QString::fromUtf8("Mégse"));
    EXPECT_EQ(folderType(), QStringLiteral("mappa"));
    EXPECT_EQ(QLocale().language(), QLocale::Hungarian);

    // Switching back in the same process must undo the Hungarian names already given out above.
    InterfaceLanguage::apply(true);
    EXPECT_TRUE(Texts::current().english());
    EXPECT_EQ(comment("text/plain"), QStringLiteral("plain text document"));
    EXPECT_EQ(comment("application/octet-stream"), QStringLiteral("unknown"));
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
    EXPECT_EQ(folderType(), QStringLiteral("Folder"));
}

} // namespace
