// The output area's text: lines as they stream in, the editable first line, and the bound on
// what it holds.
#include "console/outputtext.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

using console::OutputText;

namespace {

QStringList lines(const OutputText& text) {
    QStringList list;
    for (qint64 i = 0; i < text.lineCount(); ++i) {
        list << text.line(i).toString();
    }
    return list;
}

} // namespace

TEST(OutputText, LinesFollowTheTextHoweverItArrives) {
    struct Case {
        const char* name;
        QStringList pieces;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {""}},
        {"one piece", {"a\nbb\nccc"}, {"a", "bb", "ccc"}},
        {"line end last", {"a\nb\n"}, {"a", "b", ""}},
        {"pieces inside lines", {"a", "b\nc", "d\n", "e"}, {"ab", "cd", "e"}},
        {"empty lines", {"\n\n", "\n"}, {"", "", "", ""}},
        {"first line only", {"xy", "z"}, {"xyz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputText text;
        for (const QString& piece : c.pieces) {
            text.append(piece);
        }
        EXPECT_EQ(lines(text), c.expected);
        EXPECT_EQ(text.text(), c.pieces.join(QString()));
        EXPECT_EQ(text.size(), text.text().size());
        EXPECT_EQ(text.dropped(), 0);
    }
}

TEST(OutputText, FirstLineEditedAndClear) {
    OutputText text;
    text.append(QStringLiteral("ls -l\nfirst output"));
    text.setFirstLine(QStringLiteral("df -h"));
    EXPECT_EQ(text.text(), QStringLiteral("df -h\nfirst output"));
    EXPECT_EQ(text.firstLine(), QStringLiteral("df -h"));
    EXPECT_EQ(text.longestLine(), 12);
    text.clear();
    EXPECT_EQ(text.lineCount(), 1);
    EXPECT_EQ(text.text(), QString());
    text.setFirstLine(QStringLiteral("uptime"));
    EXPECT_EQ(lines(text), QStringList{"uptime"});
}

TEST(OutputText, HoldsTheLastOfAnEndlessOutputAndCountsTheRest) {
    // A limit within one block of storage, and one across many.
    for (const qsizetype limit : {qsizetype(1000), qsizetype(300000)}) {
        SCOPED_TRACE(limit);
        OutputText text(limit);
        QString all;
        qint64 removed = 0;
        for (int i = 0; i < 50000; ++i) {
            const QString line = QStringLiteral("line %1\n").arg(i);
            all += line;
            removed += text.append(line).removedLines;
            ASSERT_LE(text.size(), limit);
        }
        // What is held is the end of the output, starting at a line, and nothing is lost
        // unseen.
        EXPECT_TRUE(all.endsWith(text.text()));
        EXPECT_EQ(text.text().size(), text.size());
        EXPECT_TRUE(text.firstLine().startsWith(QStringLiteral("line ")));
        EXPECT_EQ(text.dropped() + text.size(), all.size());
        EXPECT_EQ(removed, 50000 + 1 - text.lineCount());
        EXPECT_EQ(text.line(text.lineCount() - 2), QStringLiteral("line 49999"));
        EXPECT_EQ(text.line(text.lineCount() - 1), QString());
        const QStringList held = text.text().split(QLatin1Char('\n'));
        ASSERT_EQ(held.size(), text.lineCount());
        for (qint64 i = 0; i < text.lineCount(); i += 97) {
            ASSERT_EQ(text.line(i), held[i]) << i;
        }
        EXPECT_EQ(text.longestLine(), 10);
        text.setFirstLine(QStringLiteral("edited"));
        EXPECT_EQ(text.firstLine(), QStringLiteral("edited"));
        EXPECT_EQ(text.line(1), held[1]);
        EXPECT_EQ(text.size(), text.text().size());
    }
}

TEST(OutputText, OneLineLongerThanTheLimitKeepsItsEnd) {
    OutputText text(100);
    QString all;
    for (int i = 0; i < 50; ++i) {
        const QString piece = QString(7, QChar(u'a' + i % 26));
        all += piece;
        text.append(piece);
    }
    EXPECT_EQ(text.lineCount(), 1);
    EXPECT_LE(text.size(), 100);
    EXPECT_TRUE(all.endsWith(text.text()));
    EXPECT_EQ(text.dropped() + text.size(), all.size());
}

TEST(OutputText, SkippedOutputDropsEverythingBefore) {
    OutputText text(1000);
    text.append(QStringLiteral("old\nlines\n"));
    const OutputText::Change change = text.append(QStringLiteral("tail\nnew\nend"), 500);
    EXPECT_TRUE(change.cleared);
    EXPECT_EQ(text.text(), QStringLiteral("new\nend"));
    EXPECT_EQ(text.dropped(), 10 + 500 + 5);
    // A gap inside a line that has no end yet keeps what there is of it.
    text.append(QStringLiteral("xyz"), 3);
    EXPECT_EQ(text.text(), QStringLiteral("xyz"));
    EXPECT_EQ(text.dropped(), 10 + 500 + 5 + 7 + 3);
}
