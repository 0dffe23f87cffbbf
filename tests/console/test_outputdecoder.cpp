// Output decoding as it streams: every way of cutting the bytes into pieces gives the text of
// the whole, invalid bytes are replaced, and line ends become "\n".
#include "console/outputdecoder.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using console::OutputDecoder;

namespace {

QString decodeInPieces(const QByteArray& bytes, const std::vector<qsizetype>& cuts) {
    OutputDecoder decoder;
    QString text;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        text += decoder.decode(QByteArrayView(bytes).sliced(from, cut - from));
        from = cut;
    }
    text += decoder.decode(QByteArrayView(bytes).sliced(from));
    return text + decoder.finish();
}

} // namespace

TEST(OutputDecoder, WholeTextAndLineEnds) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"ASCII", "dir\nok\n", QStringLiteral("dir\nok\n")},
        {"accented UTF-8", "\xC3\xA1rv\xC3\xADzt\xC5\xB1r\xC5\x91 \xF0\x9F\x98\x80",
         QString::fromUtf8("árvíztűrő \xF0\x9F\x98\x80")},
        {"invalid bytes replaced",
         "a\xFF"
         "b\xC0\xAF"
         "c",
         QStringLiteral(u"a\uFFFDb\uFFFD\uFFFDc")},
        {"CR LF and lone CR end lines", "one\r\ntwo\rthree\n\r\n",
         QStringLiteral("one\ntwo\nthree\n\n")},
        {"NUL kept", QByteArray("a\0b", 3), QString(QStringLiteral("a")) + QChar(0) + u'b'},
        // Wherever the output is cut, a byte order mark stays a character.
        {"byte order marks kept",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a\xEF\xBB\xBF",
         QStringLiteral(u"\uFEFF\uFEFFa\uFEFF")},
        {"unfinished character at the end", "ok\xE2\x82", QStringLiteral(u"ok\uFFFD\uFFFD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every cut into two pieces, and every cut into three, gives the same text.
        EXPECT_EQ(decodeInPieces(c.bytes, {}), c.expected);
        for (qsizetype i = 0; i <= c.bytes.size(); ++i) {
            EXPECT_EQ(decodeInPieces(c.bytes, {i}), c.expected) << "cut at " << i;
            for (qsizetype j = i; j <= c.bytes.size(); ++j) {
                EXPECT_EQ(decodeInPieces(c.bytes, {i, j}), c.expected) << i << "," << j;
            }
        }
    }
}

TEST(OutputDecoder, RandomPiecesOfALongMixedText) {
    QByteArray bytes;
    for (int i = 0; i < 2000; ++i) {
        bytes += "line \xC5\x91 \xE2\x82\xAC \xF0\x9F\x98\x80\r\n";
        if (i % 97 == 0) {
            bytes += "\xFF\r";
        }
    }
    const QString whole = decodeInPieces(bytes, {});
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::vector<qsizetype> cuts;
        qsizetype at = 0;
        while (true) {
            at += std::uniform_int_distribution<qsizetype>(1, 9)(random);
            if (at >= bytes.size()) {
                break;
            }
            cuts.push_back(at);
        }
        ASSERT_EQ(decodeInPieces(bytes, cuts), whole) << "round " << round;
    }
    EXPECT_FALSE(whole.contains(QLatin1Char('\r')));
    EXPECT_EQ(whole.count(QLatin1Char('\n')), 2000 + 21);
}
